// The test frames of each content at the sample widths the rows are
// measured at.
#ifndef LISSELMARK_BENCH_BENCH_FRAMES_H
#define LISSELMARK_BENCH_BENCH_FRAMES_H

#include <cstdint>
#include <vector>

#include "bench_frame.h"
#include "frame_content.h"

namespace lisselmark::bench {

struct ContentFrames {
    ContentFrames(const FrameContent& content, const SamplePictures& pictures)
        : bits8(makeBenchFrame<std::uint8_t>(8, content, pictures)),
          bits10(makeBenchFrame<std::uint16_t>(10, content, pictures)),
          bits16(makeBenchFrame<std::uint16_t>(16, content, pictures)),
          float32(makeBenchFrame<float>(32, content, pictures)) {}

    BenchFrame<std::uint8_t> bits8;
    BenchFrame<std::uint16_t> bits10;
    BenchFrame<std::uint16_t> bits16;
    BenchFrame<float> float32;  // the 16-bit picture, each sample v / 65535

    const FrameContent& content() const { return bits8.content; }

    // f(frame) for each width, 8 bits first, float last.
    template <class F>
    void forEach(F&& f) const {
        f(bits8);
        f(bits10);
        f(bits16);
        f(float32);
    }
};

struct BenchFrames {
    explicit BenchFrames(const SamplePictures& pictures) {
        real.reserve(realContents().size());  // rows keep references to the frames
        for (const FrameContent& content : realContents()) real.emplace_back(content, pictures);
    }

    std::vector<ContentFrames> real;  // in the order of realContents(), the main content first
    ContentFrames synthetic{kSyntheticContent, {}};

    const ContentFrames& main() const { return real.front(); }
};

inline constexpr int kDiameters[] = {3, 5, 9};

// The d2 forms measured on a content: both on the main one, off elsewhere.
inline std::vector<bool> d2Forms(const FrameContent& content) {
    if (content.name() == kMainContent.name()) return {false, true};
    return {false};
}

}  // namespace lisselmark::bench

#endif
