// The AVX2 level's batched fit, all its own but for the sums of two float
// groups at once, which need more registers than it has.

#include "estimators/fit/fit_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::FitKernels lisselmark::avx2::ownFitKernels = vectorFitKernels<kSumGroup>(IsaLevel::Avx2);
