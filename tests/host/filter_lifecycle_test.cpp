// Filters: output, nesting, and freeing when the last reference goes.
#include "host_test_support.h"

namespace hosttest {
namespace {

// Runs filters of the test plugin and compares the core's counters with the references a test
// knows it holds. A filter instance lives as long as something refers to its clip, be it a handle,
// a result map or another filter, and it holds its own inputs in turn. Assigning an empty clip
// drops a handle at a chosen point, so the counts before and after show what that handle kept
// alive.
class FilterLifecycle : public HostFaceTest {};

// Callers pass the result as a temporary, so the map's reference to the clip ends with the
// statement; the exact counts checked afterwards depend on that.
lh::Map clipArgs(const lh::Clip &clip) {
    lh::Map args;
    args.setClip("clip", clip);
    return args;
}

TEST_P(FilterLifecycle, InvertProducesTheInvertedFrame) {
    const lh::Format &yuv16 = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 10, 1, 0);
    for (const lh::Format *f : {&gray8(), &yuv420p8(), &yuv16}) {
        lh::Clip src = patternClip(*f, 12, 4, 3);
        lh::Frame out = filter("Invert", clipArgs(src)).getFrame(2);
        // The peak follows the bits in use and not the storage size: 255 for 8 bits, and 1023 for
        // 10 bits held in two bytes.
        const int peak = (1 << f->bitsPerSample) - 1;
        // Equal formats are one object within a core, so comparing addresses is enough.
        ASSERT_EQ(&out.format(), f);
        lh::Frame in = src.getFrame(2);
        for (int p = 0; p < f->numPlanes; ++p)
            for (int y = 0; y < out.height(p); ++y)
                for (int x = 0; x < out.width(p); ++x)
                    ASSERT_EQ(sampleAt(out, p, x, y), peak - sampleAt(in, p, x, y)) << f->name;
        EXPECT_EQ(out.props().getInt("Index"), 2);
    }
}

TEST_P(FilterLifecycle, FiltersNestAndAreFreedWithTheirLastReference) {
    lh::Clip src = patternClip(gray8(), 8, 8, 2);
    lh::Clip inner = filter("Invert", clipArgs(src));
    lh::Clip outer = filter("Invert", clipArgs(inner));
    EXPECT_EQ(core.counters().filterInstances, 2);
    // Inverting twice gives back the source: peak - (peak - v) = v.
    EXPECT_EQ(planeBytes(outer.getFrame(1)), planeBytes(src.getFrame(1)));

    // The outer filter holds its own reference to the inner one.
    inner = lh::Clip();
    EXPECT_EQ(core.counters().filterInstances, 2);
    lh::Clip second = outer;
    outer = lh::Clip();
    EXPECT_EQ(core.counters().filterInstances, 2);
    // Dropping the last handle frees the outer filter, which releases the inner one, so the count
    // goes from 2 to 0 in one step.
    second = lh::Clip();
    EXPECT_EQ(core.counters().filterInstances, 0);
    EXPECT_EQ(core.counters().nodeRefs, 1);  // src
}

TEST_P(FilterLifecycle, TheResultMapKeepsTheFilterAlive) {
    lh::Clip src = patternClip(gray8(), 8, 8, 1);
    {
        lh::Map out = core.invoke("hosttest", "Invert", clipArgs(src));
        // From here the source is held only by the filter, and the filter only by the result map,
        // yet a frame can still be requested.
        src = lh::Clip();
        EXPECT_EQ(core.counters().filterInstances, 1);
        EXPECT_EQ(out.getClip("clip").getFrame(0).width(), 8);
    }
    EXPECT_EQ(core.counters().filterInstances, 0);
}

TEST_P(FilterLifecycle, ReferencesAreCountedExactly) {
    lh::Clip src = patternClip(gray8(), 8, 8, 4);
    EXPECT_EQ(core.counters().frames, 4);
    EXPECT_EQ(core.counters().nodeRefs, 1);
    lh::Frame a = src.getFrame(0);
    lh::Frame b = a;
    // The frames stored in the clip count under frames but not under frameRefs, so the handles a
    // and b alone make 2.
    EXPECT_EQ(core.counters().frameRefs, 2);
    lh::Clip leaky = misbehave(src, "leak");
    EXPECT_EQ(core.counters().nodeRefs, 3);  // src, the filter's own, leaky
    // The callback keeps nothing, so any rise in frameRefs after this call comes from references
    // held by the filter.
    core.forEachFrame(
        leaky, 0, 4, [](int, const lh::Frame &) {}, 2);
    // The filter keeps one reference to each source frame until it is freed.
    EXPECT_EQ(core.counters().frameRefs, 2 + 4);
    EXPECT_EQ(core.counters().frames, 4);
    leaky = lh::Clip();
    EXPECT_EQ(core.counters().frameRefs, 2);
    EXPECT_EQ(core.counters().nodeRefs, 1);
}

TEST_P(FilterLifecycle, AFilterMayPassASourceFrameThrough) {
    lh::Clip src = patternClip(gray8(), 8, 8, 2);
    // The filter's clip is a temporary and is gone after this statement, so the frame must stay
    // valid without it.
    lh::Frame out = misbehave(src, "passthrough", 1).getFrame(1);
    EXPECT_EQ(planeBytes(out), planeBytes(src.getFrame(1)));
}

INSTANTIATE_TEST_SUITE_P(Faces, FilterLifecycle, bothFaces(), faceParamName);

}  // namespace
}  // namespace hosttest
