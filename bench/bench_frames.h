// The test frames at the three sample widths the rows are measured at.
#ifndef LISSELMARK_BENCH_BENCH_FRAMES_H
#define LISSELMARK_BENCH_BENCH_FRAMES_H

#include <cstdint>

#include "bench_frame.h"

namespace lisselmark::bench {

struct BenchFrames {
    BenchFrame<std::uint8_t> bits8 = makeBenchFrame<std::uint8_t>(8);
    BenchFrame<std::uint16_t> bits10 = makeBenchFrame<std::uint16_t>(10);
    BenchFrame<std::uint16_t> bits16 = makeBenchFrame<std::uint16_t>(16);

    // f(frame) for each width, 8 bits first.
    template <class F>
    void forEach(F&& f) const {
        f(bits8);
        f(bits10);
        f(bits16);
    }
};

inline constexpr int kDiameters[] = {3, 5, 9};

}  // namespace lisselmark::bench

#endif
