// Drives the built plugin library through the built-in host.
#ifndef LISSELMARK_TESTS_PLUGIN_FIXTURE_H
#define LISSELMARK_TESTS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "lisselmark/host/host.h"

namespace lisselmark::host {
// Test output names the face rather than its number.
inline void PrintTo(PluginApi api, std::ostream* os) {
    *os << (api == PluginApi::Api3 ? "Api3" : api == PluginApi::Api4 ? "Api4" : "Auto");
}
}  // namespace lisselmark::host

namespace lisselmark::test {

namespace lh = lisselmark::host;

struct ClipShape {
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
// Of a float frame, sampleAt reads the bits, so that equal results are equal
// bytes.
inline int sampleAt(const lh::Frame& f, int plane, int x, int y) {
    const std::uint8_t* row = f.readPtr(plane) + static_cast<std::ptrdiff_t>(y) * f.stride(plane);
    if (f.format().bytesPerSample == 1) return row[x];
    if (f.format().bytesPerSample == 4) {
        std::int32_t bits;
        std::memcpy(&bits, row + 4 * x, 4);
        return bits;
    }
    std::uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    return v;
}

inline float floatSampleAt(const lh::Frame& f, int plane, int x, int y) {
    float v;
    std::memcpy(&v, f.readPtr(plane) + static_cast<std::ptrdiff_t>(y) * f.stride(plane) + 4 * x, 4);
    return v;
}

inline void setFloatSample(lh::Frame& f, int plane, int x, int y, float value) {
    std::memcpy(f.writePtr(plane) + static_cast<std::ptrdiff_t>(y) * f.stride(plane) + 4 * x, &value, 4);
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

inline const lh::Format& formatOf(lh::Core& core, const ClipShape& shape) {
    const bool gray = shape.family == lh::ColorFamily::Gray;
    return core.format(shape.family, shape.sampleType, shape.bits, gray ? 0 : shape.subSamplingW,
                       gray ? 0 : shape.subSamplingH);
}

// Random content, the same for the same seed in any core; 9- to 15-bit clips
// may also hold samples past peak. A 32-bit float clip holds v / 65535 where
// the 16-bit clip of the same seed holds v.
inline lh::Clip randomClip(lh::Core& core, const ClipShape& shape, unsigned seed, int maxValue = -1,
                           const lh::ClipOptions& options = {}) {
    const lh::Format& format = formatOf(core, shape);
    const bool float32 = shape.sampleType == lh::SampleType::Float && shape.bits == 32;
    std::mt19937 rng(seed);
    if (maxValue < 0) maxValue = float32 ? 65535 : shape.bits <= 16 ? samplesPeak(shape.bits) : 0;
    std::uniform_int_distribution<int> dist(0, maxValue);
    std::vector<lh::Frame> frames;
    for (int n = 0; n < shape.frames; ++n) {
        lh::Frame f = core.newFrame(format, shape.width, shape.height);
        for (int p = 0; p < f.numPlanes() && (format.bytesPerSample <= 2 || float32); ++p)
            for (int y = 0; y < f.height(p); ++y)
                for (int x = 0; x < f.width(p); ++x) {
                    if (float32)
                        setFloatSample(f, p, x, y, static_cast<float>(dist(rng)) / 65535.0f);
                    else
                        setSample(f, p, x, y, dist(rng));
                }
        f.setPropInt("SourceFrame", n);
        f.setPropData("Tag", "from the source");
        frames.push_back(std::move(f));
    }
    return core.clipFromFrames(std::move(frames), options);
}

// The host interfaces the plugin is tested through, and their test names.
inline auto pluginApis() { return ::testing::Values(lh::PluginApi::Api3, lh::PluginApi::Api4); }
inline std::string apiName(lh::PluginApi api) {
    return api == lh::PluginApi::Api3 ? "Api3" : api == lh::PluginApi::Api4 ? "Api4" : "Auto";
}

// Loads the plugin through pluginApi(): by default the entry point a current
// host takes; the fixtures below choose each face in turn.
class PluginTest : public ::testing::Test {
protected:
    virtual lh::PluginApi pluginApi() const { return lh::PluginApi::Auto; }

    void SetUp() override {
        const lh::PluginInfo& info = core_.loadPlugin(LISSELMARK_PLUGIN_PATH, pluginApi());
        if (pluginApi() != lh::PluginApi::Auto) {
            ASSERT_EQ(info.api, pluginApi());
        }
    }

    void TearDown() override {
        // Every test releases what it holds before the counts are read.
        const lh::Counters c = core_.counters();
        EXPECT_EQ(c.frameRefs, 0);
        EXPECT_EQ(c.nodeRefs, 0);
        EXPECT_EQ(c.filterInstances, 0);
    }

    const lh::Format& formatOf(const ClipShape& shape) { return test::formatOf(core_, shape); }

    lh::Clip randomClip(const ClipShape& shape, unsigned seed, int maxValue = -1) {
        return test::randomClip(core_, shape, seed, maxValue);
    }

    lh::Map call(lh::Map args) { return core_.invoke("lisselmark", "Lisselmark", args); }

    lh::Core core_;
};

// Runs each test through each face: a suite derives its own class and
// instantiates it with pluginApis() and faceTestName.
class PluginFaceTest : public PluginTest, public ::testing::WithParamInterface<lh::PluginApi> {
protected:
    lh::PluginApi pluginApi() const override { return GetParam(); }
};

inline std::string faceTestName(const ::testing::TestParamInfo<lh::PluginApi>& info) { return apiName(info.param); }

// Runs each case of a table (a struct with a `name`) through each face; the
// suite is instantiated with ::testing::Combine(pluginApis(), ValuesIn(cases))
// and caseTestName<Case>.
template <class Case>
class PluginCaseTest : public PluginTest, public ::testing::WithParamInterface<std::tuple<lh::PluginApi, Case>> {
protected:
    lh::PluginApi pluginApi() const override { return std::get<0>(this->GetParam()); }
    const Case& testCase() const { return std::get<1>(this->GetParam()); }
};

template <class Case>
std::string caseTestName(const ::testing::TestParamInfo<std::tuple<lh::PluginApi, Case>>& info) {
    std::string name = std::string(std::get<1>(info.param).name) + "_" + apiName(std::get<0>(info.param));
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

}  // namespace lisselmark::test

#endif
