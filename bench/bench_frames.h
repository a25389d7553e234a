// The test frames at the sample widths the rows are measured at.
#ifndef LISSELMARK_BENCH_BENCH_FRAMES_H
#define LISSELMARK_BENCH_BENCH_FRAMES_H

#include <cstdint>

#include "bench_frame.h"

namespace lisselmark::bench {

struct BenchFrames {
    BenchFrame<std::uint8_t> bits8 = makeBenchFrame<std::uint8_t>(8);
    BenchFrame<std::uint16_t> bits10 = makeBenchFrame<std::uint16_t>(10);
    BenchFrame<std::uint16_t> bits16 = makeBenchFrame<std::uint16_t>(16);
    BenchFrame<float> float32 = makeBenchFrame<float>(32);  // the 16-bit picture, each sample v / 65535

    // f(frame) for each width, 8 bits first, float last.
    template <class F>
    void forEach(F&& f) const {
        f(bits8);
        f(bits10);
        f(bits16);
        f(float32);
    }
};

inline constexpr int kDiameters[] = {3, 5, 9};

}  // namespace lisselmark::bench

#endif
