// sin and cos on [0, 3.15], correctly rounded by Ziv's strategy: a
// double-double evaluation around the nearest multiple of pi / 512 whose
// error is below 2^-67 of the result, a test that its interval rounds to one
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

// The fast path's bound relative to |hi|: the proven 2^-67, widened to cover
// the rounding of lo +- bound (below 2^-68.4 of hi).
constexpr double kFastBound = 0x1p-66;

struct Angle {
    int j;           // the nearest multiple of pi / 512, 0 to 513
    DoubleDouble y;  // x - j pi / 512, |y| <= (1/2 + 2^-44) pi / 512 < 2^-8.34
};

// For 2^-27 <= x <= 3.15. y.hi + y.lo is off by less than 2^-105 |y| +
// 2^-137 (the constant's 2^-150 times j, the roundings of j kPiBy512[2],
// below 2^-86, and of the last difference), |y.lo| below 2^-52 |y.hi| +
// 2^-85.
Angle reduce(double x) {
    const double jd = (x * k512ByPi + kIntegerShifter) - kIntegerShifter;
    // jd kPiBy512[0] is exact (10 + 43 bits) and a multiple of 2^-50, itself
    // a multiple of ulp(x) (x < 4); for j >= 1, x > 2^-9 and the difference,
    // below 2^-8, is exact. jd kPiBy512[1] is exact, and the pair s the
    // difference exactly.
    const double a = x - jd * kPiBy512[0];
    const DoubleDouble s = twoSum(a, -(jd * kPiBy512[1]));
    return {static_cast<int>(jd), {s.hi, s.lo - jd * kPiBy512[2]}};
}

// sin(jh + y) = A cos y + B sin y with the table pair A = sin jh, B = cos jh;
// cos(jh + y) = A cos y + B sin y with A = cos jh, B = -sin jh; h = pi / 512.
//
// cos y = 1 + c.hi + c.lo, c.hi = -y.hi^2 / 2 rounded, c.lo the rest of the
// Taylor series to y^6 (tail below 2^-82) less y.hi y.lo; sin y = y.hi + y.lo
// + sy, sy = y.hi^3 (-1/6 + ...) to y^7. The result is A.hi + B.hi y.hi
// (exact) + the low part. Error below 2^-68.6 (|A| + |B| |y|): the rounding of
// y.hi^2 (2^-70.7 |A|), of A.hi c.hi and of the low part's last sum (2^-70.7
// and 2^-70.6 of the sum), sy in doubles (relative 2^-51 of a value below
// 2^-19.3 |y|), the other roundings below 2^-71. |A| + |B| |y| is at most
// 3.01 times the result: it has zeros only where A = 0 (sin at j = 0 and
// 512, cos at j = 256), and elsewhere |A| >= sin h >= 2 |y|. So the result is
// within 2^-67; y's error adds below 2^-83 of it (|y| > 2^-54 where A = 0).
DoubleDouble evaluate(const DoubleDouble& a, const DoubleDouble& b, const DoubleDouble& y) {
    const double z = y.hi * y.hi;
    const double cHi = -0.5 * z;
    const double cLo = (z * z) * (1.0 / 24 - z * (1.0 / 720)) - y.hi * y.lo;
    const double sy = y.hi * (z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040))));
    const DoubleDouble by = twoProduct(b.hi, y.hi);
    const DoubleDouble lead = twoSum(a.hi, by.hi);
    const double sineTerms = b.hi * (y.lo + sy) + b.lo * y.hi;
    const double cosineTerms = a.hi * cLo + a.lo * (cHi + cLo);
    const double lo = (((lead.lo + by.lo) + a.lo) + (sineTerms + cosineTerms)) + a.hi * cHi;
    return {lead.hi, lo};
}

// The double that hi + lo rounds to when both ends of its interval do (each
// end's final sum is one correctly rounded addition; rounding is monotonic).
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
    const SineCosine& table = kSinCosPiBy512[angle.j];
    double result;
    if (roundsAlike(evaluate(table.sin, table.cos, angle.y), &result)) return result;
    return slowSin(x);
}

double roundedCos(double x) {
    if (outsideDomain(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x < kCosIsOne) return 1.0;
    const Angle angle = reduce(x);
    const SineCosine& table = kSinCosPiBy512[angle.j];
    const DoubleDouble minusSin{-table.sin.hi, -table.sin.lo};
    double result;
    if (roundsAlike(evaluate(table.cos, minusSin, angle.y), &result)) return result;
    return slowCos(x);
}

}  // namespace lisselmark
