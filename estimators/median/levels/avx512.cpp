// The AVX-512 level's medians' kernels: its own where eight outputs or
// 32 keys fill its vectors (whole 8-bit medians of eight outputs, the
// weights of two groups of deeper samples, the ranking and sliding); the
// slots it leaves null are AVX2's, as one group of four would half-fill its
// vectors (twice the table loads per lane, measured slower).

#include "estimators/median/median_level_kernels.h"

// Constant data: no code of this level's runs to make it.
const lisselmark::MedianKernels lisselmark::avx512::ownMedianKernels = vectorMedianKernels<false>(IsaLevel::Avx512);
