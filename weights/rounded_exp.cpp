// exp on (-inf, 0], correctly rounded by Ziv's strategy: a double-double
// evaluation whose error is below 2^-69.9 of the result, a test that its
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

// The fast path's bound on the absolute error of hi + lo in [0.999, 2.002]:
// the proven 2^-69.9 (below), widened to cover the rounding of lo +- bound
// (below 2^-73.9).
constexpr double kFastBound = 0x1p-69;

// Adding and subtracting it rounds a number below 2^-10 to a multiple of
// 2^-36, so to at most 26 significant bits.
constexpr double kSplitter = 0x1.8p16;

}  // namespace

double roundedExp(double x) {
    if (!(x >= kNormalResults && x < kRoundsToOne)) {
        if (!(x <= 0.0)) return std::numeric_limits<double>::quiet_NaN();
        if (x >= kRoundsToOne) return 1.0;
        if (x <= kRoundsToZero) return 0.0;
        return slowExp(x);
    }

    // x = k ln 2 / 512 + r, |k| < 2^19, |r| <= (1/2 + 2^-33) ln 2 / 512 < 2^-10.52.
    const double kd = (x * k512ByLn2 + kIntegerShifter) - kIntegerShifter;
    const int k = static_cast<int>(kd);
    // r = r.hi + r.lo within 2^-100 (the constant's 2^-121 times k, r.lo's
    // rounding), |r.hi| < 2^-10, |r.lo| < 2^-45; the code keeps -r.lo. kd
    // kLn2By512[0] is exact (19 + 34 bits) and a multiple of 2^-43, so of
    // ulp(x) (|x| < 2^10); kd kLn2By512[1] is exact and a multiple of 2^-63.
    // For k = 0, r.hi = x; otherwise |x| > 2^-11, so ulp(x) >= 2^-63, and both
    // differences, below 2^-10 = 2^53 2^-63, are exact.
    const double rHi = (x - kd * kLn2By512[0]) - kd * kLn2By512[1];
    const double minusRLo = kd * kLn2By512[2];

    // e^x = 2^m T e^r, T = 2^(j / 512), e^r = 1 + r + q, q = r^2 Q(r) with
    // Q the Taylor polynomial 1/2 + r / 6 + r^2 / 24 + r^3 / 120 (tail below
    // 2^-72.7) evaluated at rs = r rounded. With r.hi = r1 + r2, r1 of 26
    // bits: T e^r = head + head r1 (exact, 27 + 26 bits) + low, low = head r2 +
    // middle r.hi + nearest (r.lo + q) + middle, leaving out terms below 2^-79
    // (among them head + middle's own error). T e^r lies in [0.999, 2.002].
    // Absolute error below 2^-69.9: the tail of the series times T (2^-71.7),
    // q in doubles (relative 2^-51.4 of a value below 2^-22.06, times T:
    // 2^-72.5), rs for r (2^-72.5), the rounding of r.lo + q (2^-74), nearest
    // for T (2^-74), the rounding of its product and of the last sum (2^-73
    // each), the other sums (2^-78.4).
    const int j = k & 511;
    const int m = (k - j) / 512;  // exact
    const Exp2Parts& t = kExp2By512[j];
    const double rs = rHi - minusRLo;
    const double rs2 = rs * rs;
    // In two halves (a shorter chain of dependent operations than Horner's).
    const double q = rs2 * ((0.5 + rs * (1.0 / 6)) + rs2 * (1.0 / 24 + rs * (1.0 / 120)));
    const double r1 = (rHi + kSplitter) - kSplitter;
    const double r2 = rHi - r1;
    const DoubleDouble lead = fastTwoSum(t.head, t.head * r1);
    const double smallTerms = (lead.lo + (t.head * r2 + t.middle * rHi)) + t.middle;
    const double hi = lead.hi;
    const double lo = smallTerms + t.nearest * (q - minusRLo);

    // Both ends of [hi + lo - bound, hi + lo + bound] round alike (each end's
    // final sum is one correctly rounded addition, and rounding is
    // monotonic): so does e^x within.
    const double lowEnd = hi + (lo - kFastBound);
    const double highEnd = hi + (lo + kFastBound);
    if (lowEnd == highEnd) return lowEnd * powerOfTwo(m);
    return slowExp(x);
}

}  // namespace lisselmark
