// Frame layout, plane copying and properties.
#include <cstdint>
#include <tuple>

#include "host_test_support.h"

namespace hosttest {
namespace {

// Checks how frames are laid out in memory, which planes and properties a filter carries over, and
// when a frame stops being writable. Frames start out writable and become read-only once a clip is
// made of them, even for handles taken earlier. Clips in turn insist on one format and size unless
// told otherwise. Most tests here load the plugin through one face; the class below is for the
// plane-copying test, which runs through both.
class FramesThroughAFilter : public HostFaceTest {};

// The parameters are bits per sample, subsampling and luma width, in that order; the subsampling
// applies to both directions.
class FrameLayout : public HostTest, public ::testing::WithParamInterface<std::tuple<int, int, int>> {};

TEST_P(FrameLayout, PlanesAreAlignedAndStridesPadded) {
    const auto [bits, subsampling, width] = GetParam();
    const lh::Format &f = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, bits, subsampling, subsampling);
    lh::Frame frame = core.newFrame(f, width, 6);
    for (int p = 0; p < f.numPlanes; ++p) {
        // Plane 0 has the full size and the others are shifted down: a width of 130 with
        // subsampling 1 gives 65, and the height of 6 gives 3.
        const int w = p == 0 ? width : width >> subsampling;
        EXPECT_EQ(frame.width(p), w);
        EXPECT_EQ(frame.height(p), p == 0 ? 6 : 6 >> subsampling);
        // The start of a plane and its stride are both multiples of 64, which together put the
        // start of each row on such a boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(frame.readPtr(p)) % 64, 0u);
        EXPECT_EQ(frame.stride(p) % 64, 0);
        // Always more than a row's payload, also when that is a multiple of 64.
        EXPECT_GT(frame.stride(p), w * f.bytesPerSample);
    }
}

// Width 64 at 8 bits and width 32 at 16 bits both fill a luma row with exactly 64 bytes, where the
// stride has to be at least 128. Width 130 gives an odd chroma width of 65.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameLayout,
                         ::testing::Values(std::make_tuple(8, 0, 2), std::make_tuple(8, 1, 64),
                                           std::make_tuple(8, 1, 130), std::make_tuple(16, 1, 32),
                                           std::make_tuple(16, 0, 100)));

TEST_F(HostTest, NewFrameRefusesSizesThatDoNotFitTheSubsampling) {
    // A width of 7 cannot be halved for the chroma planes; the next check covers an empty size
    // with no subsampling involved.
    EXPECT_THROW(core.newFrame(yuv420p8(), 7, 8), lh::HostError);
    EXPECT_THROW(core.newFrame(gray8(), 0, 8), lh::HostError);
}

TEST_P(FramesThroughAFilter, NewVideoFrame2CopiesTheListedPlanesAndTheProperties) {
    lh::Clip src = patternClip(yuv420p8(), 20, 10, 2);
    lh::Map args;
    // Planes 0 and 2 are listed and plane 1 is left out, so a filter that copied everything or
    // only the first plane would be noticed.
    args.setClip("clip", src).setData("key", "Marked").setInt("value", 42).setInts("copy", {0, 2});
    lh::Frame out = filter("SetProp", args).getFrame(1);
    lh::Frame in = src.getFrame(1);

    // Plane 1 was not listed and must read 0 instead of the source's samples.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < out.height(p); ++y)
            for (int x = 0; x < out.width(p); ++x)
                ASSERT_EQ(sampleAt(out, p, x, y), p == 1 ? 0 : sampleAt(in, p, x, y)) << p << " " << x << " " << y;
    lh::Map props = out.props();
    EXPECT_EQ(props.getInt("Marked"), 42);
    EXPECT_EQ(props.getInt("Index"), 1);  // from the source frame
}

TEST_F(HostTest, FramesOfAClipAreReadOnly) {
    lh::Frame f = core.newFrame(gray8(), 4, 4);
    f.setPropFloat("Gamma", 2.2);
    f.setPropData("Name", "first");
    EXPECT_TRUE(f.writable());
    // A second handle to the same frame, kept back so that its state can be checked after the
    // first has gone into the clip.
    lh::Frame copy = f;
    std::vector<lh::Frame> frames{std::move(f)};
    lh::Clip clip = core.clipFromFrames(std::move(frames));
    EXPECT_FALSE(copy.writable());
    lh::Frame back = clip.getFrame(0);
    EXPECT_FALSE(back.writable());
    EXPECT_EQ(back.props().getFloat("Gamma"), 2.2);
    EXPECT_EQ(back.props().getData("Name"), "first");
}

TEST_F(HostTest, ClipsCheckTheirFramesUnlessDeclaredVariable) {
    // Builds new frames on each call, because making a clip takes the vector over and the test
    // tries twice.
    auto frames = [&] {
        std::vector<lh::Frame> v;
        v.push_back(core.newFrame(gray8(), 8, 8));
        v.push_back(core.newFrame(gray8(), 16, 8));
        v.push_back(core.newFrame(yuv420p8(), 8, 8));
        return v;
    };
    // Frame 1 differs from frame 0 in width and frame 2 in format, so the default options have to
    // refuse the set.
    EXPECT_THROW(core.clipFromFrames(frames()), lh::HostError);

    lh::ClipOptions variable;
    variable.variableFormat = true;
    variable.variableSize = true;
    lh::Clip clip = core.clipFromFrames(frames(), variable);
    // A null format and a size of 0 mean that the value varies; the real ones must be asked of
    // each frame.
    EXPECT_EQ(clip.videoInfo().format, nullptr);
    EXPECT_EQ(clip.videoInfo().width, 0);
    EXPECT_EQ(clip.videoInfo().height, 0);
    EXPECT_EQ(clip.numFrames(), 3);
    EXPECT_EQ(clip.getFrame(1).width(), 16);
    EXPECT_EQ(&clip.getFrame(2).format(), &yuv420p8());
}

using HostDeathTest = HostTest;

TEST_F(HostDeathTest, WritingAFrameOfAClip) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    lh::Clip clip = patternClip(gray8(), 4, 4, 1);
    lh::Frame f = clip.getFrame(0);
    EXPECT_DEATH(f.writePtr(0), "host contract violation: Frame::writePtr: the frame is read-only");
    // Gray has the single plane 0, so plane 1 is the first out of range. Reading is allowed on
    // this frame, which leaves the index as the only fault.
    EXPECT_DEATH(f.readPtr(1), "host contract violation: Frame::readPtr: plane 1 out of range");
}

INSTANTIATE_TEST_SUITE_P(Faces, FramesThroughAFilter, bothFaces(), faceParamName);

}  // namespace
}  // namespace hosttest
