#ifndef LISSELMARK_ESTIMATORS_FLOAT_SAMPLES_H
#define LISSELMARK_ESTIMATORS_FLOAT_SAMPLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace lisselmark {

// Float clips are weighted as 16-bit clips whose sample value v stands for
// v * 65535: they use the 16-bit tables, and a difference between float
// samples is looked up at the 16-bit index it scales to.
inline constexpr int kFloatPeak = 65535;
inline constexpr double kFloatScale = 65535.0;

template <class Sample>
inline constexpr bool kFloatSample = std::is_floating_point_v<Sample>;

// The distance from the intensity table's centre of the entry for a
// difference `delta` between float samples (in the combination the integer
// walk uses): |delta| * 65535 limited to halfRange and rounded to nearest,
// ties away from zero. The table is symmetric about its centre (as the
// table builders make it), so that entry's value is the one of the signed
// index. `delta` is finite.
//
// Rounding half up is adding 0.5 and truncating, which is exact from 1 on
// (the sum needs no rounding there) and right from 0.5 on; below 0.5 the sum
// can round up to 1, so the result is 0 there. No branches: half the samples
// of a noisy plane round each way.
inline int floatTableDistance(double delta, int halfRange) {
    const double scaled = std::min(std::fabs(delta * kFloatScale), static_cast<double>(halfRange));
    const int roundedUp = static_cast<int>(scaled + 0.5);
    return scaled >= 0.5 ? roundedUp : 0;
}

// A result computed in double, rounded once to float. False when the float is
// not finite (the walk then keeps the source sample).
inline bool roundToFiniteFloat(double value, float& result) {
    const float rounded = static_cast<float>(value);
    if (!std::isfinite(rounded)) return false;
    result = rounded;
    return true;
}

// A key that orders floats as their values, with -0 and +0 as one value
// (NaN keys order somewhere; NaN is never weighed).
inline std::uint32_t orderedFloatBits(float v) {
    if (v == 0.0f) return 0x80000000u;
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

}  // namespace lisselmark

#endif
