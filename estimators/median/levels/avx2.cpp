// The AVX2 level's medians' kernels: all of them its own, a group of four
// outputs in one vector.

#include "estimators/median/median_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::MedianKernels lisselmark::avx2::ownMedianKernels = vectorMedianKernels<true>(IsaLevel::Avx2);
