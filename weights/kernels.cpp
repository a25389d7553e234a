#include "weights/kernels.h"

#include <cmath>

#include "platform/fused_multiply_add.h"
#include "weights/rounded_math.h"

namespace lisselmark {

namespace {
constexpr double kPi = 3.141592653589793;
}

double kernelValue(int kernel, double x, double g) {
    switch (kernel) {
    case 0:  // sine lobe, cut off at g
        if (x > g) return 0.0;
        return roundedSin((x * kPi) / g) * g / kPi;
    case 1:  // inverse square root, no cut-off
        return 1.0 / std::sqrt((x * x) / (g * g) + 1.0);
    case 2:  // Gaussian, no cut-off
        return roundedExp((-x * x) / (g * (g + g)));
    case 3:  // flat 1/g up to g, then 1/x
        return g >= x ? 1.0 / g : 1.0 / x;
    case 4:  // Cauchy-like, no cut-off; the denominator is one fused multiply-add
        return 2.0 / fusedMultiplyAdd(g, g + g, x * x);
    case 5: {  // biweight-like, cut off at g
        if (x > g) return 0.0;
        const double t = 1.0 - (x * x) / (g * g);
        return 0.5 * (t * t);
    }
    case 6:  // triangle
        if (x > g) return 0.0;
        return 1.0 - x / g;
    case 7:  // cosine lobe
        if (x > g) return 0.0;
        return roundedCos((x * kPi) / (g + g));
    case 8:  // box
        if (x > g) return 0.0;
        return 1.0 / g;
    case 9:  // 1/x with 1 at the origin
        if (x > g) return 0.0;
        return x == 0.0 ? 1.0 : 1.0 / x;
    default: return 0.0;
    }
}

}  // namespace lisselmark
