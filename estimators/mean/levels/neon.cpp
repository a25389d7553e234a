// The NEON level's weighted mean kernels, all its own.

#include "estimators/mean/mean_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::MeanKernels lisselmark::neon::ownMeanKernels = portableMeanKernels(IsaLevel::Neon);
