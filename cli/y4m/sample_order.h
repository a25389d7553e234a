// 16-bit samples are little-endian in the file and native in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lisselmark::y4m {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kNativeIsLittleEndian = false;
#else
constexpr bool kNativeIsLittleEndian = true;
#endif

// Swaps the two bytes of each of `count` 16-bit samples in place.
inline void swapSampleBytes(std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t low = data[2 * i];
        data[2 * i] = data[2 * i + 1];
        data[2 * i + 1] = low;
    }
}

}  // namespace lisselmark::y4m
