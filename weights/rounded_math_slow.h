// The slow, precise paths of the correctly rounded exp, sin and cos: the
// functions evaluated in fixed point of L limbs (unit U = 2^-(64 L - 16))
// with a proven error bound, and rounded only when both ends of the interval
// that the bound gives round to the same double.
#ifndef LISSELMARK_WEIGHTS_ROUNDED_MATH_SLOW_H
#define LISSELMARK_WEIGHTS_ROUNDED_MATH_SLOW_H

namespace lisselmark::rounded_math {

struct SlowResult {
    double nearest;  // the double nearest the precise value
    bool decided;    // whether the error bound proves it the correctly rounded result
};

// exp(x) for -745.2 < x < -2^-54, undecided when the interval of L-limb
// precision straddles a rounding boundary.
template <int L>
SlowResult slowExpAt(double x);

// sin(x) or cos(x) for 2^-27 <= x <= 3.15.
template <int L>
SlowResult slowSinAt(double x);
template <int L>
SlowResult slowCosAt(double x);

// Ziv's strategy past the fast paths: 4 limbs (unit 2^-240), then 8 (unit
// 2^-496). The 4-limb bound is below 2^-170 relative to the result. The
// published exhaustive searches of binary64's worst cases find no argument
// of these functions, on these ranges, whose value repeats its rounding bit's
// complement for more than about 70 bits, so 2^-124 of the result decides
// every one and the 8-limb step is not expected to run; past it the 8-limb
// value's nearest double is taken. (None of the values is ever exactly a
// midpoint: e^x, sin x and cos x are irrational for rational x other than 0.)
double slowExp(double x);
double slowSin(double x);
double slowCos(double x);

}  // namespace lisselmark::rounded_math

#endif
