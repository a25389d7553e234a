// Argument values and clip formats drawn from fuzzer input: mostly values
// where checks and arithmetic change course, sometimes any bit pattern.
#ifndef LISSELMARK_FUZZ_FUZZ_VALUES_H
#define LISSELMARK_FUZZ_FUZZ_VALUES_H

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace lisselmark::fuzz {

// One draw decides between the table and a raw value. The table has 24 entries, so a draw of 0 to
// 23 returns that entry and a draw of 24 takes a full 64-bit integer from the input. Once the
// input is used up the draw yields 0, and so the result is 0.
inline std::int64_t pickInt(FuzzedDataProvider& in) {
    using L = std::numeric_limits<std::int32_t>;
    // The elements are 64 bits wide so that values just outside the 32-bit range fit. The three
    // near 2^32 catch silent narrowing: cut to 32 bits, 2^32 + 2 becomes 2 and -2^32 + 5 becomes
    // 5, both of which look like ordinary small arguments.
    static constexpr std::int64_t kNotable[] = {0,
                                                1,
                                                2,
                                                3,
                                                4,
                                                5,
                                                7,
                                                9,
                                                10,
                                                11,
                                                13,
                                                15,
                                                -1,
                                                -2,
                                                -3,
                                                L::max(),
                                                L::min(),
                                                std::int64_t{L::max()} + 1,
                                                std::int64_t{L::min()} - 1,
                                                (std::int64_t{1} << 32) + 2,
                                                (std::int64_t{1} << 32) + 3,
                                                -(std::int64_t{1} << 32) + 5,
                                                std::numeric_limits<std::int64_t>::max(),
                                                std::numeric_limits<std::int64_t>::min()};
    // The upper bound is inclusive, so the element count itself can be drawn and serves as the
    // extra choice past the last entry.
    const unsigned choice = in.ConsumeIntegralInRange<unsigned>(0, sizeof kNotable / sizeof kNotable[0]);
    if (choice < sizeof kNotable / sizeof kNotable[0]) return kNotable[choice];
    return in.ConsumeIntegral<std::int64_t>();
}

// Copies the bits instead of converting the number: 0x7FF0000000000000 becomes infinity, not about
// 9.2e18. memcpy does this without breaking the aliasing rules.
inline double doubleFromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Any double, NaN payloads, signed zeros, denormals and infinities included.
inline double pickFloat(FuzzedDataProvider& in) {
    using D = std::numeric_limits<double>;
    // D::min() is the smallest positive normal value; the most negative finite one is -D::max().
    static constexpr double kNotable[] = {0.0,
                                          -0.0,
                                          1.4,
                                          7.0,
                                          1.0,
                                          2.0,
                                          0.5,
                                          255.0,
                                          65535.0,
                                          -1.0,
                                          -1e-300,
                                          1e-300,
                                          1e-305,
                                          1e300,
                                          D::denorm_min(),
                                          -D::denorm_min(),
                                          D::min(),
                                          D::max(),
                                          -D::max(),
                                          D::infinity(),
                                          -D::infinity(),
                                          D::quiet_NaN(),
                                          -D::quiet_NaN()};
    const unsigned choice = in.ConsumeIntegralInRange<unsigned>(0, sizeof kNotable / sizeof kNotable[0]);
    if (choice < sizeof kNotable / sizeof kNotable[0]) return kNotable[choice];
    // Built from raw bits because ConsumeFloatingPoint yields finite values only and would never
    // give a NaN or an infinity.
    return doubleFromBits(in.ConsumeIntegral<std::uint64_t>());
}

// A non-negative double as creation accepts it: zero, tiny, huge, infinite.
inline double pickAcceptedFloat(FuzzedDataProvider& in) {
    using D = std::numeric_limits<double>;
    // Holds no negative value, no -0.0 and no NaN; an entry of that kind would break what the
    // function promises.
    static constexpr double kNotable[] = {
        0.0, 1.4, 7.0, 1.0, 0.5, 2.0, 20.0, 255.0, 1e-305, 1e300, D::denorm_min(), D::max(), D::infinity()};
    const unsigned choice = in.ConsumeIntegralInRange<unsigned>(0, sizeof kNotable / sizeof kNotable[0]);
    if (choice < sizeof kNotable / sizeof kNotable[0]) return kNotable[choice];
    // A draw of 13, one past the last entry, lands here and gives a finite value from 0 to 100.
    return in.ConsumeFloatingPointInRange<double>(0.0, 100.0);
}

// Both fields are log2 shifts, not divisors: {2, 0} means chroma a quarter as wide as luma and
// just as high.
struct Subsampling {
    int w;
    int h;
};

// The YUV subsamplings worth a visit: 4:4:4, 4:2:2, 4:2:0, 4:4:0, 4:1:1, 4:1:0.
inline Subsampling pickSubsampling(FuzzedDataProvider& in) {
    static constexpr Subsampling kChoices[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 2}};
    // The 5 is the last index of kChoices and has to change along with the table.
    return kChoices[in.ConsumeIntegralInRange<unsigned>(0, 5)];
}

}  // namespace lisselmark::fuzz

#endif
