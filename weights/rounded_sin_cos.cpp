// sin and cos on [0, 3.15], correctly rounded by Ziv's strategy: a
// double-double evaluation around the nearest multiple of pi / 128 whose
// error is below 2^-76 of the result, a test that its interval rounds to one
// double, and the slow fixed-point path otherwise.
#include "weights/rounded_math.h"

#include "platform/exact_arithmetic.h"

#include <limits>

#include "weights/double_double.h"
#include "weights/rounded_math_slow.h"
#include "weights/rounded_math_tables.h"

namespace lisselmark {

using namespace rounded_math;

namespace {

constexpr double kIntegerShifter = 0x1.8p52;
constexpr double kLargestArgument = 3.15;

// Below 2^-26, 0 < x - sin x < x^3 / 6 < 2^-54 x, less than half the gap
// below x: sin x rounds to x. Below 2^-27, 0 <= 1 - cos x < x^2 / 2 < 2^-55,
// less than half the gap below 1: cos x rounds to 1.
constexpr double kSinIsArgument = 0x1p-26;
constexpr double kCosIsOne = 0x1p-27;

// The fast path's bound relative to |hi|: the proven 2^-76, widened to cover
// the rounding of lo +- bound.
constexpr double kFastBound = 0x1p-74;

struct Angle {
    int j;           // the nearest multiple of pi / 128, 0 to 128
    DoubleDouble y;  // x - j pi / 128, |y| <= (1/2 + 2^-46) pi / 128 < 0.012272
};

// For 2^-27 <= x <= 3.15. y is off by less than 2^-104 |y| + 2^-148.
Angle reduce(double x) {
    const double jd = (x * k128ByPi + kIntegerShifter) - kIntegerShifter;
    // jd kPiBy128[0] is exact (8 + 45 bits) and a multiple of 2^-50, itself
    // a multiple of ulp(x) (x < 4); for j >= 1, x > 2^-7 and the difference,
    // below 2^-6, is exact.
    const double a = x - jd * kPiBy128[0];
    const DoubleDouble p = twoProduct(jd, kPiBy128[1]);
    const DoubleDouble s = twoSum(a, -p.hi);
    return {static_cast<int>(jd), twoSum(s.hi, (s.lo - p.lo) - jd * kPiBy128[2])};
}

// cos y - 1 and sin y / y - 1 as double-doubles, each within 2^-79.5:
// the Taylor series to y^8 (tail below 2^-85), the y^2 term exact but for
// y.lo^2, the rest in doubles (values below 2^-29.9, relative error 2^-50).
struct SmallAngle {
    DoubleDouble cosMinusOne;
    DoubleDouble sine;  // sin y itself, within 2^-79.9 |y|
};

SmallAngle evaluateSmall(const DoubleDouble& y) {
    const DoubleDouble square = twoProduct(y.hi, y.hi);
    const double z = square.hi;
    const double cross = y.hi * y.lo;  // y^2 = square + 2 cross + y.lo^2
    const double cosTail = (z * z) * (1.0 / 24 - z * (1.0 / 720 - z * (1.0 / 40320)));
    const DoubleDouble cosMinusOne{-0.5 * square.hi, cosTail - (0.5 * square.lo + cross)};

    const DoubleDouble sixth = twoProduct(square.hi, kOneSixth.hi);
    const double sinTail = (z * z) * (1.0 / 120 - z * (1.0 / 5040 - z * (1.0 / 362880)));
    const double sHi = -sixth.hi;
    const double sLo =
        sinTail - (sixth.lo + (square.hi * kOneSixth.lo + (square.lo + 2.0 * cross) * kOneSixth.hi));
    // sin y = y (1 + s): y + y s with |s| < 2^-15.
    const DoubleDouble ys = twoProduct(y.hi, sHi);
    const DoubleDouble lead = fastTwoSum(y.hi, ys.hi);
    const DoubleDouble sine{lead.hi, lead.lo + (y.lo + (ys.lo + (y.hi * sLo + y.lo * sHi)))};
    return {cosMinusOne, sine};
}

// a (1 + c) + b s for table pairs a, b and the small angle's parts. The
// error is below 2^-78.5 (|a| + |b| |y|); that sum is at most 3.01 times
// the result (the result's zeros lie only where a = 0: sin at j = 0 and 128,
// cos at j = 64), so the result is within 2^-76.
DoubleDouble combine(const DoubleDouble& a, const DoubleDouble& b, const SmallAngle& small) {
    const DoubleDouble& c = small.cosMinusOne;
    const DoubleDouble& s = small.sine;
    const DoubleDouble ac = twoProduct(a.hi, c.hi);
    const DoubleDouble bs = twoProduct(b.hi, s.hi);
    const DoubleDouble u = twoSum(a.hi, bs.hi);
    const DoubleDouble w = twoSum(u.hi, ac.hi);
    const double low = ((u.lo + w.lo) + (ac.lo + bs.lo)) + (a.lo + (a.hi * c.lo + a.lo * (c.hi + c.lo))) +
                       (b.hi * s.lo + b.lo * s.hi);
    return fastTwoSum(w.hi, low);
}

// The double that f rounds to when both ends of its interval do.
bool roundsAlike(const DoubleDouble& f, double* result) {
    const double bound = (f.hi < 0 ? -f.hi : f.hi) * kFastBound;
    const double lowEnd = f.hi + (f.lo - bound);
    const double highEnd = f.hi + (f.lo + bound);
    *result = lowEnd;
    return lowEnd == highEnd;
}

bool outsideDomain(double x) { return !(x >= 0.0 && x <= kLargestArgument); }

}  // namespace

double roundedSin(double x) {
    if (outsideDomain(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x < kSinIsArgument) return x;
    const Angle angle = reduce(x);
    const SineCosine& table = kSinCosPiBy128[angle.j];
    // sin(jh + y) = sin jh cos y + cos jh sin y.
    double result;
    if (roundsAlike(combine(table.sin, table.cos, evaluateSmall(angle.y)), &result)) return result;
    return slowSin(x);
}

double roundedCos(double x) {
    if (outsideDomain(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x < kCosIsOne) return 1.0;
    const Angle angle = reduce(x);
    const SineCosine& table = kSinCosPiBy128[angle.j];
    // cos(jh + y) = cos jh cos y - sin jh sin y.
    const DoubleDouble minusSin{-table.sin.hi, -table.sin.lo};
    double result;
    if (roundsAlike(combine(table.cos, minusSin, evaluateSmall(angle.y)), &result)) return result;
    return slowCos(x);
}

}  // namespace lisselmark
