// What the host tests share: a core with the test plugin loaded through one of
// the faces, clips built from generated frames, and a check that every test
// released everything.
#ifndef LISSELMARK_TESTS_HOST_HOST_TEST_SUPPORT_H
#define LISSELMARK_TESTS_HOST_HOST_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lisselmark/host/host.h"

namespace lisselmark::host {
// Test output names the face rather than its number.
inline void PrintTo(PluginApi api, std::ostream *os) {
    *os << (api == PluginApi::Api3 ? "Api3" : api == PluginApi::Api4 ? "Api4" : "Auto");
}
}  // namespace lisselmark::host

namespace hosttest {

namespace lh = lisselmark::host;

// True when no member of a face's function table is null: a plugin that
// calls any member finds either an operation or a clear abort.
template <class Table>
bool everyMemberFilled(const Table &table) {
    using Member = void (*)();
    static_assert(sizeof(Table) % sizeof(Member) == 0, "a table holds only function pointers");
    for (std::size_t offset = 0; offset < sizeof(Table); offset += sizeof(Member)) {
        Member member;
        std::memcpy(&member, reinterpret_cast<const unsigned char *>(&table) + offset, sizeof member);
        if (!member) return false;
    }
    return true;
}

// Sample value of plane p at (x, y) in frame n: distinct per frame and plane.
inline int patternValue(int n, int p, int x, int y) { return (n * 37 + p * 71 + x * 3 + y * 5) & 0xff; }

inline void fillPattern(lh::Frame &frame, int n) {
    const lh::Format &f = frame.format();
    for (int p = 0; p < f.numPlanes; ++p)
        for (int y = 0; y < frame.height(p); ++y) {
            uint8_t *row = frame.writePtr(p) + y * frame.stride(p);
            for (int x = 0; x < frame.width(p); ++x) {
                const int v = patternValue(n, p, x, y);
                if (f.bytesPerSample == 1)
                    row[x] = static_cast<uint8_t>(v);
                else
                    reinterpret_cast<uint16_t *>(row)[x] = static_cast<uint16_t>(v * 3);
            }
        }
}

inline int sampleAt(const lh::Frame &frame, int p, int x, int y) {
    const uint8_t *row = frame.readPtr(p) + y * frame.stride(p);
    return frame.format().bytesPerSample == 1 ? row[x] : reinterpret_cast<const uint16_t *>(row)[x];
}

// The visible samples of every plane, row after row.
inline std::vector<uint8_t> planeBytes(const lh::Frame &frame) {
    std::vector<uint8_t> out;
    for (int p = 0; p < frame.numPlanes(); ++p) {
        const size_t rowBytes = static_cast<size_t>(frame.width(p)) * frame.format().bytesPerSample;
        for (int y = 0; y < frame.height(p); ++y) {
            const uint8_t *row = frame.readPtr(p) + y * frame.stride(p);
            out.insert(out.end(), row, row + rowBytes);
        }
    }
    return out;
}

inline std::string faceName(lh::PluginApi api) {
    std::ostringstream os;
    lh::PrintTo(api, &os);
    return os.str();
}

// The values of a suite that runs through both faces, and their test names.
inline auto bothFaces() { return ::testing::Values(lh::PluginApi::Api3, lh::PluginApi::Api4); }
inline std::string faceParamName(const ::testing::TestParamInfo<lh::PluginApi> &info) { return faceName(info.param); }

class HostTestBase : public ::testing::Test {
protected:
    void load(lh::PluginApi api) { core.loadPlugin(LM_HOST_TEST_PLUGIN, api); }

    // Everything a test made is released by the time its body ends.
    void TearDown() override {
        const lh::Counters c = core.counters();
        EXPECT_EQ(c.frameRefs, 0);
        EXPECT_EQ(c.nodeRefs, 0);
        EXPECT_EQ(c.filterInstances, 0);
        EXPECT_EQ(c.frames, 0);
        EXPECT_EQ(c.nodes, 0);
    }

    const lh::Format &gray8() { return core.format(lh::ColorFamily::Gray, lh::SampleType::Integer, 8); }
    const lh::Format &yuv420p8() { return core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 8, 1, 1); }

    // A clip of `count` frames holding patternValue, frame n carrying the
    // property "Index" = n.
    lh::Clip patternClip(const lh::Format &format, int width, int height, int count) {
        std::vector<lh::Frame> frames;
        for (int n = 0; n < count; ++n) {
            lh::Frame f = core.newFrame(format, width, height);
            fillPattern(f, n);
            f.setPropInt("Index", n);
            frames.push_back(std::move(f));
        }
        return core.clipFromFrames(std::move(frames));
    }

    // Calls hosttest.<function> and returns its clip; fails the test on error.
    lh::Clip filter(const char *function, const lh::Map &args) {
        lh::Map out = core.invoke("hosttest", function, args);
        EXPECT_FALSE(out.hasError()) << *out.error();
        return out.hasError() ? lh::Clip() : out.getClip("clip");
    }

    lh::Clip misbehave(const lh::Clip &clip, const char *fault, int at = 0) {
        lh::Map args;
        args.setClip("clip", clip).setData("fault", fault).setInt("at", at);
        return filter("Misbehave", args);
    }

    lh::Core core;
};

// The test plugin through the API 3 face, for tests that need only one.
class HostTest : public HostTestBase {
protected:
    void SetUp() override { load(lh::PluginApi::Api3); }
};

// The test plugin through the face the parameter names; each suite derives
// its own class and instantiates it with bothFaces().
class HostFaceTest : public HostTestBase, public ::testing::WithParamInterface<lh::PluginApi> {
protected:
    void SetUp() override { load(GetParam()); }
};

}  // namespace hosttest

#endif
