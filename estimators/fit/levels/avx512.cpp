// The AVX-512 level's batched fit, its own but for the float sums of one
// group of four, which would half-fill its vectors (AVX2's).

#include "estimators/fit/fit_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::FitKernels lisselmark::avx512::ownFitKernels = vectorFitKernels<kFloatSumGroupWide>(IsaLevel::Avx512);
