// Exact scaling of a double by a power of two, built from the bits (no call
// into the C library).
#ifndef LISSELMARK_WEIGHTS_POWER_OF_TWO_H
#define LISSELMARK_WEIGHTS_POWER_OF_TWO_H

#include <cstdint>
#include <cstring>

namespace lisselmark::rounded_math {

// 2^e for -1022 <= e <= 1023 (normal doubles).
inline double powerOfTwo(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// v * 2^e where that product is a double (normal or subnormal) and
// |v| < 2^60, -1074 - 60 <= e <= 1023: exact. Below the normal range the
// scaling goes in two steps; the first product is normal and exact, the
// second gives the representable result exactly.
inline double timesPowerOfTwo(double v, int e) {
    if (e >= -1022) return v * powerOfTwo(e);
    return (v * powerOfTwo(e + 200)) * powerOfTwo(-200);
}

}  // namespace lisselmark::rounded_math

#endif
