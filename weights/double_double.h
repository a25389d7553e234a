// Error-free transformations of doubles: sums and products returned as an
// unevaluated pair hi + lo that equals the exact result. Plain IEEE
// operations only (no fused multiply-add), so every platform computes the
// same pairs.
#ifndef LISSELMARK_WEIGHTS_DOUBLE_DOUBLE_H
#define LISSELMARK_WEIGHTS_DOUBLE_DOUBLE_H

#include "platform/exact_arithmetic.h"

namespace lisselmark::rounded_math {

struct DoubleDouble {
    double hi;
    double lo;
};

// a + b = hi + lo exactly, hi = fl(a + b) (Knuth), for any finite a and b.
inline DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a + b = hi + lo exactly when |a| >= |b| or a = 0 (Dekker).
inline DoubleDouble fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b = hi + lo exactly (Dekker, with Veltkamp's splitting), for |a| and
// |b| below 2^995 and a product whose low part does not underflow: the
// callers' operands lie between 2^-200 and 2^2.
inline DoubleDouble twoProduct(double a, double b) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double ta = kSplitter * a;
    const double ah = ta - (ta - a);
    const double al = a - ah;
    const double tb = kSplitter * b;
    const double bh = tb - (tb - b);
    const double bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

}  // namespace lisselmark::rounded_math

#endif
