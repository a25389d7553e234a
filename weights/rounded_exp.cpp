// exp on (-inf, 0], correctly rounded by Ziv's strategy: a double-double
// evaluation whose error is below 2^-72.8 of the result, a test that its
// interval rounds to one double, and the slow fixed-point path otherwise.
#include "weights/rounded_math.h"

#include "platform/exact_arithmetic.h"

#include <limits>

#include "weights/double_double.h"
#include "weights/power_of_two.h"
#include "weights/rounded_math_slow.h"
#include "weights/rounded_math_tables.h"

namespace lisselmark {

using namespace rounded_math;

namespace {

// Adding and subtracting it rounds a double below 2^51 in magnitude to the
// nearest integer (in the default rounding mode, the only one used).
constexpr double kIntegerShifter = 0x1.8p52;

// exp(x) rounds to 1 for -2^-54 <= x <= 0: 1 - 2^-54 < e^x <= 1, and
// 1 - 2^-54 is the midpoint between 1 and the double below it.
constexpr double kRoundsToOne = -0x1p-54;
// The largest double not above ln(2^-1075): there and below e^x is at most
// half the smallest subnormal and rounds to 0; above it, to 2^-1074 or more.
constexpr double kRoundsToZero = -0x1.74910d52d3052p+9;
// From here up the result is a normal double (e^-708 > 2^-1022), so the fast
// path's power-of-two scaling is exact; below, the slow path rounds.
constexpr double kNormalResults = -708.0;

// The fast path's bound, relative to the leading double hi of its result:
// the proven 2^-72.8 (below), widened to cover the rounding of lo +- bound.
constexpr double kFastBound = 0x1p-71;

}  // namespace

double roundedExp(double x) {
    if (!(x <= 0.0)) return std::numeric_limits<double>::quiet_NaN();
    if (x >= kRoundsToOne) return 1.0;
    if (x <= kRoundsToZero) return 0.0;
    if (x < kNormalResults) return slowExp(x);

    // x = k ln 2 / 64 + r, |k| < 2^16, |r| <= (1/2 + 2^-37) ln 2 / 64 < 0.00542.
    const double kd = (x * k64ByLn2 + kIntegerShifter) - kIntegerShifter;
    const int k = static_cast<int>(kd);
    // k kLn2By64[0] is exact (16 + 37 bits) and a multiple of 2^-43, which is
    // a multiple of ulp(x) (|x| < 2^10); the difference, below 2^-7 and, for
    // k != 0, below 2 ulp(x) 2^52 since |x| > 2^-8 then, is exact too.
    const double a = x - kd * kLn2By64[0];
    const DoubleDouble p = twoProduct(kd, kLn2By64[1]);
    const DoubleDouble s = twoSum(a, -p.hi);
    // Off by less than 2^-111: the constant's 2^-150 times k, and two
    // roundings of numbers below 2^-60.
    const DoubleDouble r = twoSum(s.hi, (s.lo - p.lo) - kd * kLn2By64[2]);

    // e^r = 1 + r + r^2 / 2 + r^3 P(r), P the Taylor polynomial 1/6 + ... +
    // r^4 / 5040. Error below 2^-73: the series' tail past r^7 (2^-75.4), r.lo
    // left out of r^3 P (2^-76), r^3 P evaluated in doubles (relative 2^-48.5
    // of a value below 2^-25.1: 2^-73.6), the sum of the low parts (2^-78).
    const DoubleDouble square = twoProduct(r.hi, r.hi);
    const double cubicAndAbove =
        (r.hi * square.hi) *
        (1.0 / 6 + r.hi * (1.0 / 24 + r.hi * (1.0 / 120 + r.hi * (1.0 / 720 + r.hi * (1.0 / 5040)))));
    const DoubleDouble linear = fastTwoSum(1.0, r.hi);
    const DoubleDouble quadratic = fastTwoSum(linear.hi, 0.5 * square.hi);
    const double low =
        ((linear.lo + quadratic.lo) + (r.lo + (0.5 * square.lo + r.hi * r.lo))) + cubicAndAbove;
    const DoubleDouble er = fastTwoSum(quadratic.hi, low);

    // Times 2^(j / 64) (within 2^-107): the product's roundings and the
    // term left out add below 2^-100.
    const int j = k & 63;
    const int m = (k - j) / 64;
    const DoubleDouble& t = kExp2Sixtyfourths[j];
    const DoubleDouble product = twoProduct(t.hi, er.hi);
    const DoubleDouble e = fastTwoSum(product.hi, product.lo + (t.hi * er.lo + t.lo * er.hi));

    // Both ends of [e - bound, e + bound] round alike: so does e^x within.
    const double bound = e.hi * kFastBound;
    const double lowEnd = e.hi + (e.lo - bound);
    const double highEnd = e.hi + (e.lo + bound);
    if (lowEnd == highEnd) return lowEnd * powerOfTwo(m);
    return slowExp(x);
}

}  // namespace lisselmark
