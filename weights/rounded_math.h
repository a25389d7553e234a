// exp, sin and cos correctly rounded to nearest (ties to even) on the ranges
// the kernels use, the same on every platform: no C library function runs.
#ifndef LISSELMARK_WEIGHTS_ROUNDED_MATH_H
#define LISSELMARK_WEIGHTS_ROUNDED_MATH_H

namespace lisselmark {

// e^x for x <= 0, underflowing to subnormals and to 0 as rounding gives;
// NaN for NaN and for x > 0.
double roundedExp(double x);

// sin x and cos x for 0 <= x <= 3.15 (pi and a margin for an argument that
// rounded above it; -0 too); NaN outside.
double roundedSin(double x);
double roundedCos(double x);

}  // namespace lisselmark

#endif
