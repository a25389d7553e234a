// Pulling frames on worker threads: order, identical output, bounded memory
// and failures.
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "host_test_support.h"

namespace hosttest {
namespace {

// Both parameterized fixtures share these helpers but take different parameter types, so the base
// has no parameter and leaves loading the plugin to each derived SetUp.
class PullingBase : public HostTestBase {
protected:
    lh::Clip inverted(const lh::Clip &src, int mode) {
        lh::Map args;
        args.setClip("clip", src).setInt("mode", mode);
        return filter("Invert", args);
    }

    // Collects the bytes of frames first to first + count - 1. The sink appends without a lock, so
    // this relies on forEachFrame making its calls one at a time, even with several threads.
    std::vector<std::vector<uint8_t>> pull(const lh::Clip &clip, int first, int count, int threads) {
        std::vector<std::vector<uint8_t>> out;
        core.forEachFrame(
            clip, first, count,
            [&](int n, const lh::Frame &f) {
                // The number of frames already stored gives the next expected one: with first 3
                // and two frames stored, n must be 5. A skipped, repeated or reordered frame fails
                // here, before the contents are compared.
                EXPECT_EQ(n, first + static_cast<int>(out.size()));
                out.push_back(planeBytes(f));
            },
            threads);
        return out;
    }
};

// Frames pulled through a face's filters.
class Pulling : public PullingBase, public ::testing::WithParamInterface<lh::PluginApi> {
protected:
    void SetUp() override { load(GetParam()); }
};

// Each filter mode of each face: 0 parallel, 1 parallel requests, 2 unordered,
// 3 serial (frame state).
class Scheduler : public PullingBase, public ::testing::WithParamInterface<std::tuple<lh::PluginApi, int>> {
protected:
    void SetUp() override { load(std::get<0>(GetParam())); }
    int mode() const { return std::get<1>(GetParam()); }
};

TEST_P(Scheduler, DeliversInOrderAndTheSameAtEveryThreadCount) {
    lh::Clip src = patternClip(yuv420p8(), 24, 8, 30);
    // Two filters deep, so frames are requested from inside frame requests.
    lh::Clip clip = inverted(inverted(inverted(src, mode()), mode()), 0);
    std::vector<std::vector<uint8_t>> expected;
    // The range starts at 3 rather than 0, so a scheduler that confused positions in the run with
    // frame numbers would be noticed. Frames 3 to 29 make the 27 that pull asks for.
    for (int n = 3; n < 30; ++n) expected.push_back(planeBytes(src.getFrame(n)));
    // Three inversions make one: compare with the inverted source.
    for (auto &frame : expected)
        for (auto &v : frame) v = static_cast<uint8_t>(255 - v);
    for (int threads : {1, 2, 8}) EXPECT_EQ(pull(clip, 3, 27, threads), expected) << threads << " threads";
}

INSTANTIATE_TEST_SUITE_P(Modes, Scheduler,
                         ::testing::Combine(::testing::Values(lh::PluginApi::Api3, lh::PluginApi::Api4),
                                            ::testing::Values(0, 1, 2, 3)),
                         [](const auto &info) {
                             // The face is part of the name because every mode occurs once for
                             // each face, and test names within a suite must be unique.
                             return faceName(std::get<0>(info.param)) + "_mode" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_P(Pulling, KeepsABoundedWindowOfFramesInFlight) {
    const int threads = 4;
    // Starting at -1 means that nothing has been delivered, so a request for frame 0 counts as a
    // lead of 1.
    std::atomic<int> delivered{-1};
    std::atomic<int> maxLead{0};
    lh::VideoInfo vi;
    vi.format = &gray8();
    vi.width = 8;
    vi.height = 8;
    vi.numFrames = 200;
    lh::Clip src = core.clipFromSource(vi, [&](int n) {
        // The source is the place to measure, since it sees a frame when work on it begins. It can
        // run on several threads, hence the atomics shared with the sink.
        maxLead = std::max(maxLead.load(), n - delivered.load());
        lh::Frame f = core.newFrame(gray8(), 8, 8);
        fillPattern(f, n);
        return f;
    });
    lh::Map args;
    args.setClip("clip", src);
    lh::Clip clip = filter("Invert", args);
    int count = 0;
    core.forEachFrame(
        clip, 0, 200,
        [&](int n, const lh::Frame &f) {
            EXPECT_EQ(sampleAt(f, 0, 1, 1), 255 - patternValue(n, 0, 1, 1));
            delivered = n;
            ++count;
        },
        threads);
    EXPECT_EQ(count, 200);
    // With 4 threads the limit is 9. Before the first delivery that allows frame 8, as 8 - (-1) is
    // 9, but not frame 9. A host that queued all 200 frames at once would far exceed it.
    EXPECT_LE(maxLead.load(), 2 * threads + 1);
}

TEST_P(Pulling, AFailedFrameEndsTheRunAfterTheFramesBeforeIt) {
    lh::Clip src = patternClip(gray8(), 8, 8, 20);
    for (const char *fault : {"error", "errorwithframe"}) {
        lh::Map args;
        // Only frame 5 fails; Misbehave copies every other frame normally.
        args.setClip("clip", misbehave(src, fault, 5));
        lh::Clip clip = filter("Invert", args);  // the error passes through a filter above
        for (int threads : {1, 8}) {
            std::vector<int> seen;
            try {
                core.forEachFrame(
                    clip, 0, 20, [&](int n, const lh::Frame &) { seen.push_back(n); }, threads);
                ADD_FAILURE() << "no error";
            } catch (const lh::FrameError &e) {
                EXPECT_EQ(e.frame(), 5);
                // The pointer is compared as a std::string so that the text counts and not the
                // address. The first message is built from the frame number, the second is fixed.
                EXPECT_STREQ(e.what(), fault == std::string("error") ? "Misbehave: failure at frame 5"
                                                                     : "Misbehave: failed but returned a frame");
            }
            // Frames after 5 may already be finished when there are 8 threads, but none may reach
            // the sink. The frames before 5 must all arrive, even if the failure is known first.
            EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4})) << fault << " at " << threads << " threads";
        }
        // The failure belongs to the frame and not to the clip: asking for 5 again fails again,
        // while 6 still works after the aborted run.
        EXPECT_THROW(clip.getFrame(5), lh::FrameError);
        EXPECT_NO_THROW(clip.getFrame(6));
    }
}

TEST_F(HostTest, ExceptionsFromTheSinkAndTheSourceReachTheCaller) {
    lh::Clip src = patternClip(gray8(), 8, 8, 20);
    // An exception from the sink keeps its own type, whereas one thrown by a source comes back as
    // a FrameError with the frame number and the original text.
    EXPECT_THROW(core.forEachFrame(
                     src, 0, 20,
                     [](int n, const lh::Frame &) {
                         if (n == 3) throw std::runtime_error("sink full");
                     },
                     8),
                 std::runtime_error);

    lh::VideoInfo vi = src.videoInfo();
    lh::Clip failing = core.clipFromSource(vi, [&](int n) -> lh::Frame {
        if (n == 2) throw std::runtime_error("truncated input at frame 2");
        return src.getFrame(n);
    });
    try {
        core.forEachFrame(
            failing, 0, 5, [](int, const lh::Frame &) {}, 2);
        ADD_FAILURE() << "no error";
    } catch (const lh::FrameError &e) {
        EXPECT_EQ(e.frame(), 2);
        EXPECT_STREQ(e.what(), "truncated input at frame 2");
    }
    // Frames 15 to 20 are asked for, but the clip ends at 19, so the range itself is refused.
    EXPECT_THROW(core.forEachFrame(src, 15, 6, [](int, const lh::Frame &) {}), lh::HostError);
}

INSTANTIATE_TEST_SUITE_P(Faces, Pulling, bothFaces(), faceParamName);

}  // namespace
}  // namespace hosttest
