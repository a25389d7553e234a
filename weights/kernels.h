#ifndef LISSELMARK_WEIGHTS_KERNELS_H
#define LISSELMARK_WEIGHTS_KERNELS_H

#include "platform/exact_arithmetic.h"

namespace lisselmark {

// Number of kernels offered for the spatial and the intensity weight.
inline constexpr int kKernelCount = 10;

// Value of kernel `kernel` (0 to 9) at distance or difference x >= 0 with
// deviation g >= 0. Any other kernel number yields 0. A deviation of 0 is
// evaluated by the same formulas in IEEE arithmetic (NaN or infinity at x = 0
// for most kernels).
double kernelValue(int kernel, double x, double g);

}  // namespace lisselmark

#endif
