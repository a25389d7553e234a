/*
 * Runs a table of calls through the filter and compares the resulting frames, sample by sample,
 * with a slow reference. Each table row describes its call twice, as the arguments passed in and
 * as the per-plane values they should resolve to, so both the reading of arguments and the
 * filtering are checked. Random clips with fixed seeds go in, and the output goes to
 * expectFrameMatches together with the source frames that the reference starts from. Two further
 * tests look at the filter as a whole: its output must not depend on the number of threads, and it
 * must be freed with its last reference.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "expected_output.h"
#include "plugin_fixture.h"

namespace lisselmark::test {
namespace {

using lh::ColorFamily;

// `args` and `expected` have to be kept in step by hand, since nothing derives one from the other.
// The last two fields can be left out of a row.
struct FrameCase {
    const char* name;
    ClipShape clip;
    std::function<void(lh::Map&)> args;
    ExpectedParams expected;
    bool withPp = false;
    int maxValue = -1;  // -1: up to peak
};

// Lets a row name only what differs from the defaults, inside the table's initialiser.
ExpectedParams params(std::function<void(ExpectedParams&)> edit) {
    ExpectedParams e;
    edit(e);
    return e;
}

const FrameCase kFrameCases[] = {
    {"defaults 4:2:0", {ColorFamily::YUV, 8, 1, 1, 24, 16}, [](lh::Map&) {}, ExpectedParams{}},
    {"diameter inherits",
     {ColorFamily::YUV, 8, 1, 1, 32, 16},
     [](lh::Map& m) {
         // The third plane has no value of its own and takes the one before it, so 3 is expected
         // for both chroma planes.
         m.setInts("diameter", {7, 3});
     },
     params([](ExpectedParams& e) { e.diameter[0] = 7, e.diameter[1] = e.diameter[2] = 3; })},
    {"sdev for every plane",
     {ColorFamily::YUV, 8, 0, 0, 16, 12},
     [](lh::Map& m) { m.setFloats("sdev", {2.0}); },
     params([](ExpectedParams& e) { e.sdev[0] = e.sdev[1] = e.sdev[2] = 2.0; })},
    {"per-plane idev and cs",
     {ColorFamily::YUV, 8, 1, 0, 20, 12},
     [](lh::Map& m) {
         // Lists of different lengths in one call: idev is filled up with 20.0 for plane 2, while
         // cs gives each plane its own value, including 0.0.
         m.setFloats("idev", {3.0, 20.0});
         m.setFloats("cs", {0.5, 2.0, 0.0});
     },
     params([](ExpectedParams& e) {
         e.idev[0] = 3.0, e.idev[1] = e.idev[2] = 20.0;
         e.cs[0] = 0.5, e.cs[1] = 2.0, e.cs[2] = 0.0;
     })},
    {"gray d2 kernels",
     {ColorFamily::Gray, 8, 0, 0, 18, 14},
     [](lh::Map& m) {
         // A nonzero value other than 1 has to count as true, hence d2 = true below.
         m.setInt("d2", -1);
         m.setInt("kerns", 7);
         m.setInt("kerni", 5);
         m.setFloats("idev", {40.0});
     },
     params([](ExpectedParams& e) {
         e.d2 = true, e.kernS = 7, e.kernI = 5;
         e.idev[0] = e.idev[1] = e.idev[2] = 40.0;
     })},
    {"10-bit above peak with ppclip",
     {ColorFamily::YUV, 10, 1, 1, 24, 16},
     [](lh::Map&) {},
     ExpectedParams{},
     true,
     1200},
    {"10-bit d2",
     {ColorFamily::YUV, 10, 1, 1, 24, 16},
     [](lh::Map& m) { m.setInt("d2", 1); },
     params([](ExpectedParams& e) { e.d2 = true; }),
     false,
     1100},
    {"12-bit 4:4:4 planes subset",
     {ColorFamily::YUV, 12, 0, 0, 14, 10},
     [](lh::Map& m) {
         // Deliberately not in ascending order. Plane 1 is missing from the list and is expected
         // to be a copy of the source.
         m.setInts("planes", {2, 0});
     },
     params([](ExpectedParams& e) { e.process[1] = false; })},
    {"16-bit 4:2:2 scaled idev",
     {ColorFamily::YUV, 16, 1, 0, 24, 8},
     [](lh::Map& m) {
         // At 16 bits the default idev of 7.0 becomes 7.0 * 65535 / 255 = 1799 in the reference.
         m.setInts("diameter", {5, 3});
     },
     params([](ExpectedParams& e) { e.diameter[1] = e.diameter[2] = 3; }),
     true},
    {"16-bit gray d2 large diameter",
     {ColorFamily::Gray, 16, 0, 0, 12, 12},
     [](lh::Map& m) {
         // The largest odd diameter that fits, as it must be less than the plane's 12x12 size.
         // Most windows therefore reach past an edge.
         m.setInts("diameter", {11});
         m.setInt("d2", 1);
         m.setInt("kerni", 1);
     },
     params([](ExpectedParams& e) { e.diameter[0] = 11, e.d2 = true, e.kernI = 1; })},
    {"only chroma",
     {ColorFamily::YUV, 8, 1, 1, 24, 16},
     [](lh::Map& m) { m.setInts("planes", {1}); },
     params([](ExpectedParams& e) { e.process[0] = e.process[2] = false; }),
     true},
    // The other estimators.
    {"median 8-bit",
     {ColorFamily::YUV, 8, 1, 1, 24, 16},
     [](lh::Map& m) { m.setInt("restype", 1); },
     params([](ExpectedParams& e) { e.resType = 1; })},
    {"median 10-bit d2 ppclip",
     {ColorFamily::YUV, 10, 1, 1, 20, 14},
     [](lh::Map& m) {
         m.setInt("restype", 1);
         m.setInt("d2", 1);
     },
     params([](ExpectedParams& e) { e.resType = 1, e.d2 = true; }),
     true,
     1100},
    {"centre-weighted median with a bonus",
     {ColorFamily::Gray, 8, 0, 0, 18, 12},
     [](lh::Map& m) {
         // Changes the idev kernel and triples the centre scale, so that the centre gets extra
         // weight; the default arguments are used by the 16-bit row that follows.
         m.setInt("restype", 2);
         m.setInt("kerni", 1);
         m.setFloats("cs", {3.0});
     },
     params([](ExpectedParams& e) { e.resType = 2, e.kernI = 1, e.cs[0] = e.cs[1] = e.cs[2] = 3.0; }),
     true},
    {"centre-weighted median 16-bit",
     {ColorFamily::YUV, 16, 1, 0, 16, 10},
     [](lh::Map& m) {
         m.setInt("restype", 2);
         m.setInts("diameter", {7, 3});
     },
     params([](ExpectedParams& e) { e.resType = 2, e.diameter[0] = 7, e.diameter[1] = e.diameter[2] = 3; })},
    {"regression 8-bit",
     {ColorFamily::YUV, 8, 1, 1, 20, 14},
     [](lh::Map& m) { m.setInt("restype", 3); },
     params([](ExpectedParams& e) { e.resType = 3; })},
    {"regression 8-bit d2 ppclip",
     {ColorFamily::YUV, 8, 1, 1, 20, 14},
     [](lh::Map& m) {
         m.setInt("restype", 3);
         m.setInt("d2", 1);
         m.setInts("diameter", {5, 3});
     },
     params([](ExpectedParams& e) { e.resType = 3, e.d2 = true, e.diameter[1] = e.diameter[2] = 3; }),
     true},
    {"regression 10-bit d2 above peak",
     {ColorFamily::Gray, 10, 0, 0, 16, 12},
     [](lh::Map& m) {
         // Goes with the maximum of 1100 at the end of the row, which is past the 10-bit peak of
         // 1023, so the fit also meets samples above the range.
         m.setInt("restype", 3);
         m.setInt("d2", 1);
     },
     params([](ExpectedParams& e) { e.resType = 3, e.d2 = true; }),
     false,
     1100},
    {"regression 16-bit 4:4:4",
     {ColorFamily::YUV, 16, 0, 0, 12, 10},
     [](lh::Map& m) { m.setInt("restype", 3); },
     params([](ExpectedParams& e) { e.resType = 3; }),
     true},
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class Frames : public PluginCaseTest<FrameCase> {};

TEST_P(Frames, MatchReferenceAndKeepProperties) {
    const FrameCase& c = testCase();
    const lh::Clip src = randomClip(c.clip, 11, c.maxValue);
    // Has the clip's shape but another seed, so a filter that took its centres from the wrong clip
    // would give different samples.
    const lh::Clip pp = randomClip(c.clip, 12, c.maxValue);
    lh::Map args;
    args.setClip("clip", src);
    if (c.withPp) args.setClip("ppclip", pp);
    c.args(args);
    const lh::Map out = call(args);
    ASSERT_FALSE(out.hasError()) << *out.error();
    const lh::Clip filtered = out.getClip("clip");
    ASSERT_EQ(filtered.numFrames(), c.clip.frames);
    ASSERT_EQ(filtered.videoInfo().format, src.videoInfo().format);
    for (int n = 0; n < c.clip.frames; ++n) {
        const lh::Frame result = filtered.getFrame(n);
        const lh::Frame source = src.getFrame(n);
        // Without a ppclip the source frame is its own centre clip, so the reference gets it
        // twice.
        expectFrameMatches(result, source, c.withPp ? pp.getFrame(n) : source, c.expected);
        const lh::Map props = result.props();
        // The frame number shows that frame n was made from source frame n, and the tag that other
        // properties are carried over too.
        EXPECT_EQ(props.getInt("SourceFrame"), n);
        EXPECT_EQ(props.getData("Tag"), "from the source");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Frames, ::testing::Combine(pluginApis(), ::testing::ValuesIn(kFrameCases)),
                         caseTestName<FrameCase>);

class FramesFaces : public PluginFaceTest {};

TEST_P(FramesFaces, ParallelOutputEqualsSerialOutput) {
    const ClipShape shape{ColorFamily::YUV, 10, 1, 1, 40, 24, 24};
    const lh::Clip src = randomClip(shape, 5);
    lh::Map args;
    args.setClip("clip", src);
    args.setInt("d2", 1);
    const lh::Clip filtered = call(args).getClip("clip");

    // Gathers the samples of each frame in the order of delivery. The callback appends to a plain
    // vector without a lock, so it relies on being called for one frame at a time.
    auto collect = [&](int threads) {
        std::vector<std::vector<int>> frames;
        core_.forEachFrame(
            filtered, 0, shape.frames,
            [&](int n, const lh::Frame& f) {
                // Frames must arrive in ascending order whatever the thread count, or the lists
                // below would not line up.
                EXPECT_EQ(n, static_cast<int>(frames.size()));
                std::vector<int> samples;
                for (int p = 0; p < f.numPlanes(); ++p)
                    for (int y = 0; y < f.height(p); ++y)
                        for (int x = 0; x < f.width(p); ++x) samples.push_back(sampleAt(f, p, x, y));
                frames.push_back(std::move(samples));
            },
            threads);
        return frames;
    };
    const auto serial = collect(1);
    // Without this, runs that delivered nothing would compare equal and pass.
    ASSERT_EQ(serial.size(), std::size_t(shape.frames));
    EXPECT_EQ(collect(8), serial);
    EXPECT_EQ(collect(3), serial);
}

TEST_P(FramesFaces, FilterIsFreedWithItsLastReference) {
    {
        lh::Map args;
        args.setClip("clip", randomClip({ColorFamily::Gray, 8, 0, 0, 16, 16}, 3));
        lh::Map out = call(args);
        EXPECT_EQ(core_.counters().filterInstances, 1);
        // The temporary clip is gone at the end of this statement, which leaves `out` as the
        // holder of the filter and `f` as a frame that must outlive it.
        const lh::Frame f = out.getClip("clip").getFrame(0);
        // Drops the last reference to the filter. `args` still holds the source clip, which must
        // not keep the filter alive.
        out.clear();
        EXPECT_EQ(core_.counters().filterInstances, 0);
        // Reads the frame after the filter is gone, to show that it does not depend on it.
        EXPECT_EQ(f.width(), 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, FramesFaces, pluginApis(), faceTestName);

}  // namespace
}  // namespace lisselmark::test
