// Every broken contract stops the process with a message naming it.
#include <string>
#include <vector>

#include "host_test_support.h"

namespace hosttest {
namespace {

struct Violation {
    const char *fault;
    const char *message;  // a regular expression
};

void PrintTo(const Violation &v, std::ostream *os) {
    *os << v.fault;
}

class Strictness : public HostTest, public ::testing::WithParamInterface<Violation> {};

TEST_P(Strictness, IsCaughtWithAMessageNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Violation &v = GetParam();
    EXPECT_DEATH(
        {
            lh::Clip clip = misbehave(patternClip(gray8(), 8, 8, 3), v.fault, 0);
            clip.getFrame(0);
        },
        std::string("host contract violation: ") + v.message);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Strictness,
    ::testing::Values(
        Violation{"unrequested", "getFrameFilter: frame 1 of MemoryClip was not requested"},
        Violation{"requestlate", "requestFrameFilter: frames may be requested only at the initial activation"},
        Violation{"wrongsize", "Misbehave returned frame 0 with size 16x8 instead of the declared 8x8"},
        Violation{"wrongformat", "Misbehave returned frame 0 with format Gray16 instead of the declared Gray8"},
        Violation{"noframe", "Misbehave returned no frame and set no error when all frames were ready"},
        Violation{"doublefree", "freeFrame: frame reference freed twice"},
        Violation{"usefreed", "getReadPtr: frame reference used after it was freed"},
        Violation{"freeunknown", "freeFrame: not a frame reference of this host"},
        Violation{"constwrite", "getWritePtr: the frame is read-only"},
        Violation{"writereturned", "getWritePtr: frame reference used after it was returned to the host"},
        Violation{"planerange", "getReadPtr: plane 1 out of range for a frame with 1 plane"},
        Violation{"absentkey", "propGetInt: key 'NoSuchKey' is absent and no error pointer was given"},
        Violation{"createabsent", "propGetInt: key 'nothere' is absent and no error pointer was given"},
        Violation{"nodedoublefree", "freeNode: node reference freed twice"},
        Violation{"noinit", "createFilter: init of Misbehave did not call setVideoInfo"},
        Violation{"badvi", "setVideoInfo: numFrames 0 is not positive"}),
    [](const ::testing::TestParamInfo<Violation> &info) { return std::string(info.param.fault); });

// A handler that returns turns a violation into a failed frame, not a crash.
TEST(ViolationHandler, ThatReturnsFailsTheFrameInstead) {
    std::vector<std::string> seen;
    lh::CoreOptions options;
    options.onViolation = [&](const std::string &what) { seen.push_back(what); };
    lh::Core core(options);
    core.loadPlugin(LM_HOST_TEST_PLUGIN);
    {
        const lh::Format &gray = core.format(lh::ColorFamily::Gray, lh::SampleType::Integer, 8);
        std::vector<lh::Frame> frames;
        frames.push_back(core.newFrame(gray, 8, 8));
        lh::Map args;
        args.setClip("clip", core.clipFromFrames(std::move(frames))).setData("fault", "wrongsize");
        lh::Clip clip = core.invoke("hosttest", "Misbehave", args).getClip("clip");
        try {
            clip.getFrame(0);
            ADD_FAILURE() << "no error";
        } catch (const lh::FrameError &e) {
            EXPECT_STREQ(e.what(),
                         "host contract violation: Misbehave returned frame 0 with size 16x8 instead of the declared 8x8");
        }
    }
    EXPECT_EQ(seen, std::vector<std::string>{"Misbehave returned frame 0 with size 16x8 instead of the declared 8x8"});
    const lh::Counters c = core.counters();
    EXPECT_EQ(c.frameRefs + c.nodeRefs + c.filterInstances + c.frames + c.nodes, 0);
}

}  // namespace
}  // namespace hosttest
