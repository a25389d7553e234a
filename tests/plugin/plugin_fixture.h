// Drives the built plugin library through the built-in host.
#ifndef LISSELMARK_TESTS_PLUGIN_FIXTURE_H
#define LISSELMARK_TESTS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "lisselmark/host/host.h"

namespace lisselmark::testing {

namespace lh = lisselmark::host;

struct ClipSpec {
    lh::ColorFamily family = lh::ColorFamily::YUV;
    int bits = 8;
    int subSamplingW = 1;
    int subSamplingH = 1;
    int width = 24;
    int height = 16;
    int frames = 2;
    lh::SampleType sampleType = lh::SampleType::Integer;
};

inline int samplesPeak(int bits) { return (1 << bits) - 1; }

// Reads and writes one sample of an integer frame of 1 or 2 bytes per sample.
inline int sampleAt(const lh::Frame& f, int plane, int x, int y) {
    const std::uint8_t* row = f.readPtr(plane) + static_cast<std::ptrdiff_t>(y) * f.stride(plane);
    if (f.format().bytesPerSample == 1) return row[x];
    std::uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    return v;
}

inline void setSample(lh::Frame& f, int plane, int x, int y, int value) {
    std::uint8_t* row = f.writePtr(plane) + static_cast<std::ptrdiff_t>(y) * f.stride(plane);
    if (f.format().bytesPerSample == 1) {
        row[x] = static_cast<std::uint8_t>(value);
    } else {
        const std::uint16_t v = static_cast<std::uint16_t>(value);
        std::memcpy(row + 2 * x, &v, 2);
    }
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { core_.loadPlugin(LISSELMARK_PLUGIN_PATH); }

    void TearDown() override {
        // Every test releases what it holds before the counts are read.
        const lh::Counters c = core_.counters();
        EXPECT_EQ(c.frameRefs, 0);
        EXPECT_EQ(c.nodeRefs, 0);
        EXPECT_EQ(c.filterInstances, 0);
    }

    const lh::Format& formatOf(const ClipSpec& spec) {
        const bool gray = spec.family == lh::ColorFamily::Gray;
        return core_.format(spec.family, spec.sampleType, spec.bits, gray ? 0 : spec.subSamplingW,
                            gray ? 0 : spec.subSamplingH);
    }

    // Random content; 9- to 15-bit clips may also hold samples past peak.
    lh::Clip randomClip(const ClipSpec& spec, unsigned seed, int maxValue = -1) {
        const lh::Format& format = formatOf(spec);
        std::mt19937 rng(seed);
        if (maxValue < 0) maxValue = spec.bits <= 16 ? samplesPeak(spec.bits) : 0;
        std::uniform_int_distribution<int> dist(0, maxValue);
        std::vector<lh::Frame> frames;
        for (int n = 0; n < spec.frames; ++n) {
            lh::Frame f = core_.newFrame(format, spec.width, spec.height);
            for (int p = 0; p < f.numPlanes() && format.bytesPerSample <= 2; ++p)
                for (int y = 0; y < f.height(p); ++y)
                    for (int x = 0; x < f.width(p); ++x) setSample(f, p, x, y, dist(rng));
            f.setPropInt("SourceFrame", n);
            f.setPropData("Tag", "from the source");
            frames.push_back(std::move(f));
        }
        return core_.clipFromFrames(std::move(frames));
    }

    lh::Map call(lh::Map args) { return core_.invoke("lisselmark", "Lisselmark", args); }

    lh::Core core_;
};

}  // namespace lisselmark::testing

#endif
