#ifndef LISSELMARK_WEIGHTS_FLOAT_SAMPLES_H
#define LISSELMARK_WEIGHTS_FLOAT_SAMPLES_H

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

// The difference by which a float window sample n is weighed against the
// (finite) centre c: c - n; with D2, inside the plane (2c - n) - m for n's
// mirrored partner m (read only then), elsewhere 2 (c - n); each step in
// double. False where n, or m where read, is not finite: the walk then
// leaves the sample out. `KnownFinite`: the caller knows they are.
template <bool D2, bool Interior, bool KnownFinite = false, class ReadPartner>
inline bool floatDifference(double c, float n, ReadPartner partner, double& delta) {
    if (!KnownFinite && !std::isfinite(n)) return false;
    if constexpr (!D2) {
        (void)partner;
        delta = c - static_cast<double>(n);
    } else if constexpr (Interior) {
        const double m = partner();
        if (!KnownFinite && !std::isfinite(m)) return false;
        delta = (2.0 * c - static_cast<double>(n)) - m;
    } else {
        (void)partner;
        delta = 2.0 * (c - static_cast<double>(n));
    }
    return true;
}

// The largest double below 0.5. Adding it and truncating rounds a value from
// 0 to 2^51 half up: where the sum is inexact it never rounds across an
// integer, except from k + 0.5 - 2^-54 (a tie) up to k + 1. Adding 0.5
// instead would round 0.5 - 2^-54 up to 1.
inline constexpr double kJustBelowHalf = 0.49999999999999994;

// The distance from the intensity table's centre of the entry for a
// difference `delta` between float samples (in the combination the integer
// walk uses): |delta| * 65535 limited to halfRange and rounded to nearest,
// ties away from zero. The table is symmetric about its centre (as the
// table builders make it), so that entry's value is the one of the signed
// index. `delta` is finite.
inline int floatTableDistance(double delta, int halfRange) {
    const double scaled = std::min(std::fabs(delta * kFloatScale), static_cast<double>(halfRange));
    return static_cast<int>(scaled + kJustBelowHalf);
}

// A result computed in double, rounded once to float. False when the float is
// not finite (the walk then keeps the source sample).
inline bool roundToFiniteFloat(double value, float& result) {
    const float rounded = static_cast<float>(value);
    if (!std::isfinite(rounded)) return false;
    result = rounded;
    return true;
}

// Whether every one of `count` floats is finite (all exponent bits set means
// infinite or NaN). No branch per float, so the loop vectorises.
inline bool allFinite(const float* samples, int count) {
    std::uint32_t special = 0;
    for (int n = 0; n < count; ++n) {
        std::uint32_t bits;
        std::memcpy(&bits, samples + n, sizeof bits);
        special |= static_cast<std::uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
    }
    return special == 0;
}

// A key that orders floats as their values, with -0 and +0 as one value
// (NaN keys order somewhere; NaN is never weighed).
inline std::uint32_t orderedFloatBits(float v) {
    if (v == 0.0f) return 0x80000000u;
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The float whose key orderedFloatBits gives (of the zeros, +0).
inline float floatOfOrderedBits(std::uint32_t key) {
    const std::uint32_t bits = (key & 0x80000000u) ? key & 0x7FFFFFFFu : ~key;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace lisselmark

#endif
