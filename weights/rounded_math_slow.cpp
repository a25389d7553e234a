#include "weights/rounded_math_slow.h"

#include "platform/exact_arithmetic.h"

#include <cstdint>

#include "weights/rounded_math_tables.h"
#include "weights/wide_fixed.h"

namespace lisselmark::rounded_math {

namespace {

// Rounds n U 2^scale where the exact value lies within `bound` units of n,
// decided when n - bound and n + bound round alike (rounding is
// non-decreasing, so everything between rounds alike too).
template <int L>
SlowResult roundedWithin(const WideFixed<L>& n, std::uint64_t bound, int scale, bool negative) {
    const WideFixed<L> margin = WideFixed<L>::units(bound);
    const double nearest = n.roundedTimesPowerOfTwo(scale);
    const bool decided = !(n < margin) && n.topBit() >= 64 &&
                         (n - margin).roundedTimesPowerOfTwo(scale) == (n + margin).roundedTimesPowerOfTwo(scale);
    return {negative ? -nearest : nearest, decided};
}

// Error of the series below: each term t_n = t_(n-1) r / n (or / (2k (2k +
// 1)) for the sine and cosine, with r < 1 the reduced argument or its
// square) is computed by one truncating product and one truncating
// division, so by induction the computed term lies below the exact one of
// its argument by at most 3 n U. The loop ends at the first term computed as
// 0, whose exact value is then below 3 n U and the tail after it below twice
// that. With fewer than 110 terms the sum is off by less than
// 3 * 110^2 / 2 + 6 * 110 < 2^15 units.
constexpr std::uint64_t kSeriesBound = std::uint64_t(1) << 15;

template <int L>
struct PositiveAndNegative {
    WideFixed<L> positive;
    WideFixed<L> negative;
};

}  // namespace

template <int L>
SlowResult slowExpAt(double x) {
    using W = WideFixed<L>;
    // exp(x) = 2^-k exp(-r), r = |x| - k ln 2 in [0, ln 2). |x| is exact in
    // W; the constant is below ln 2 by less than U, so r is overestimated
    // by less than k U <= 1075 U, which changes exp(-r) by less than 2^11 U.
    const W a = W::fromDouble(-x);
    const W ln2 = W::truncatedFrom(kLn2Limbs, kWidestLimbs);
    std::uint64_t k = static_cast<std::uint64_t>(-x * 1.4426950408889634);
    W multiple = ln2.times(k);
    while (a < multiple) {
        --k;
        multiple = multiple - ln2;
    }
    while (!(a - multiple < ln2)) {
        ++k;
        multiple = multiple + ln2;
    }
    const W r = a - multiple;
    // Taylor series of exp(-r), odd terms summed apart from the even ones.
    PositiveAndNegative<L> sum{W::one(), W{}};
    W term = W::one();
    for (std::uint64_t n = 1; !term.isZero(); ++n) {
        term = (term * r).dividedBy(n);
        (n % 2 == 0 ? sum.positive : sum.negative) = (n % 2 == 0 ? sum.positive : sum.negative) + term;
    }
    // exp(-r) > 1/2, so the difference is positive.
    return roundedWithin(sum.positive - sum.negative, kSeriesBound + (std::uint64_t(1) << 11), -static_cast<int>(k),
                         false);
}

namespace {

// The reduced argument |x - q pi / 2| for the nearest q in {0, 1, 2}, below
// pi / 4 + 2^-40, off by less than U (the constants' truncation), and
// whether x - q pi / 2 is negative.
template <int L>
struct Reduced {
    int quadrant;
    WideFixed<L> magnitude;
    bool negative;
};

template <int L>
Reduced<L> reduceByHalfPi(double x) {
    using W = WideFixed<L>;
    const W a = W::fromDouble(x);
    const int q = static_cast<int>(x * 0.6366197723675814 + 0.5);  // x / (pi / 2), rounded
    const W centre = q == 0   ? W{}
                     : q == 1 ? W::truncatedFrom(kPiBy2Limbs, kWidestLimbs)
                              : W::truncatedFrom(kPiLimbs, kWidestLimbs);
    if (a < centre) return {q, centre - a, true};
    return {q, a - centre, false};
}

// sin(y) or cos(y) of 0 <= y < 0.8 by its Taylor series, terms with a minus
// sign summed apart; both sums lie below 2. y is off by less than U, which
// moves either function by less than U.
template <int L>
WideFixed<L> sineOrCosineSeries(const WideFixed<L>& y, bool cosine) {
    using W = WideFixed<L>;
    const W square = y * y;
    PositiveAndNegative<L> sum{cosine ? W::one() : y, W{}};
    W term = sum.positive;
    for (std::uint64_t k = 1; !term.isZero(); ++k) {
        const std::uint64_t divisor = cosine ? (2 * k - 1) * (2 * k) : (2 * k) * (2 * k + 1);
        term = (term * square).dividedBy(divisor);
        (k % 2 == 0 ? sum.positive : sum.negative) = (k % 2 == 0 ? sum.positive : sum.negative) + term;
    }
    return sum.positive - sum.negative;
}

// The result's magnitude: sin |y| at least 2^-54 (the doubles nearest pi / 2
// and pi lie 6.1e-17 and 1.2e-16 from them), so the bound of 2^15 + 2
// units is below 2^-170 of it at 4 limbs.
constexpr std::uint64_t kSineCosineBound = kSeriesBound + 2;

}  // namespace

template <int L>
SlowResult slowSinAt(double x) {
    const Reduced<L> y = reduceByHalfPi<L>(x);
    // sin(x) = sin(y), cos(y), -sin(y) for quadrants 0, 1, 2.
    const bool cosine = y.quadrant == 1;
    const bool negative = y.quadrant == 2 ? !y.negative : (y.quadrant == 0 && y.negative);
    return roundedWithin(sineOrCosineSeries(y.magnitude, cosine), kSineCosineBound, 0, negative);
}

template <int L>
SlowResult slowCosAt(double x) {
    const Reduced<L> y = reduceByHalfPi<L>(x);
    // cos(x) = cos(y), -sin(y), -cos(y) for quadrants 0, 1, 2.
    const bool cosine = y.quadrant != 1;
    const bool negative = y.quadrant == 2 || (y.quadrant == 1 && !y.negative);
    return roundedWithin(sineOrCosineSeries(y.magnitude, cosine), kSineCosineBound, 0, negative);
}

template SlowResult slowExpAt<4>(double);
template SlowResult slowExpAt<8>(double);
template SlowResult slowSinAt<4>(double);
template SlowResult slowSinAt<8>(double);
template SlowResult slowCosAt<4>(double);
template SlowResult slowCosAt<8>(double);

namespace {

template <SlowResult (*Narrow)(double), SlowResult (*Wide)(double)>
double zivSteps(double x) {
    const SlowResult narrow = Narrow(x);
    if (narrow.decided) return narrow.nearest;
    return Wide(x).nearest;  // decided, see the header
}

}  // namespace

double slowExp(double x) { return zivSteps<slowExpAt<4>, slowExpAt<8>>(x); }
double slowSin(double x) { return zivSteps<slowSinAt<4>, slowSinAt<8>>(x); }
double slowCos(double x) { return zivSteps<slowCosAt<4>, slowCosAt<8>>(x); }

}  // namespace lisselmark::rounded_math
