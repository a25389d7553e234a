// The NEON level's batched fit, all its own but for the sums of two float
// groups at once.

#include "estimators/fit/fit_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::FitKernels lisselmark::neon::ownFitKernels = vectorFitKernels<kSumGroup>(IsaLevel::Neon);
