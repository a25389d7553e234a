// The NEON level's medians' kernels: all of them its own, a group of four
// outputs in two vectors.

#include "estimators/median/median_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::MedianKernels lisselmark::neon::ownMedianKernels = vectorMedianKernels<true>(IsaLevel::Neon);
