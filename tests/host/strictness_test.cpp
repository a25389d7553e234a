// Every broken contract stops the process with a message naming it, through
// either face.
#include <string>
#include <utility>
#include <vector>

#include "host_test_support.h"

namespace hosttest {
namespace {

// The pointers refer to string literals from the tables below, so copies of a Violation stay valid
// for the whole run.
struct Violation {
    lh::PluginApi api;
    const char *fault;
    const char *message;  // a regular expression
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const Violation &v, std::ostream *os) { *os << faceName(v.api) << " " << v.fault; }

class Strictness : public HostTestBase, public ::testing::WithParamInterface<Violation> {
protected:
    void SetUp() override { load(GetParam().api); }
};

// The faults strike at different moments: some while misbehave creates the filter, most in
// getFrame(0), and writereturned only when the filter is freed. The clip is therefore local to the
// death statement, so that its destruction is covered too.
TEST_P(Strictness, IsCaughtWithAMessageNamingIt) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    const Violation &v = GetParam();
    EXPECT_DEATH(
        {
            lh::Clip clip = misbehave(patternClip(gray8(), 8, 8, 3), v.fault, 0);
            clip.getFrame(0);
        },
        std::string("host contract violation: ") + v.message);
}

using Faults = std::vector<std::pair<const char *, const char *>>;

// The faults whose report is the same through both faces.
const Faults kCommonFaults = {
    {"unrequested", "getFrameFilter: frame 1 of MemoryClip was not requested"},
    {"requestlate", "requestFrameFilter: frames may be requested only at the initial activation"},
    {"wrongsize", "Misbehave returned frame 0 with size 16x8 instead of the declared 8x8"},
    {"wrongformat", "Misbehave returned frame 0 with format Gray16 instead of the declared Gray8"},
    {"noframe", "Misbehave returned no frame and set no error when all frames were ready"},
    {"doublefree", "freeFrame: frame reference freed twice"},
    {"usefreed", "getReadPtr: frame reference used after it was freed"},
    {"freeunknown", "freeFrame: not a frame reference of this host"},
    {"constwrite", "getWritePtr: the frame is read-only"},
    {"writereturned", "getWritePtr: frame reference used after it was returned to the host"},
    {"planerange", "getReadPtr: plane 1 out of range for a frame with 1 plane"},
    {"nodedoublefree", "freeNode: node reference freed twice"},
};

// The key lookups fail alike in both interfaces but are reported under the API 3 function name.
// The missing init call can happen only here, since API 4 filters have no init step.
const Faults kApi3Faults = {
    {"absentkey", "propGetInt: key 'NoSuchKey' is absent and no error pointer was given"},
    {"createabsent", "propGetInt: key 'nothere' is absent and no error pointer was given"},
    {"noinit", "createFilter: init of Misbehave did not call setVideoInfo"},
    {"badvi", "setVideoInfo: numFrames 0 is not positive"},
};

// Most of these concern declarations that API 4 adds, such as dependencies and request patterns.
// In shortdep the filter claims 3 + 1 = 4 frames over a source of 3; in badformat one byte per
// sample is doubled to 2.
const Faults kApi4Faults = {
    {"absentkey", "mapGetInt: key 'NoSuchKey' is absent and no error pointer was given"},
    {"createabsent", "mapGetInt: key 'nothere' is absent and no error pointer was given"},
    {"badvi", "createVideoFilter: numFrames 0 is not positive"},
    {"badmode", "createVideoFilter: unknown filter mode 7"},
    {"badpattern", "createVideoFilter: dependency 0 of Misbehave has the unknown request pattern 9"},
    {"shortdep", "createVideoFilter: Misbehave has 4 frames but its strict spatial dependency 0 only 3"},
    {"undeclared",
     "requestFrameFilter: Misbehave requested frame 0 of MemoryClip, which is not among its "
     "dependencies"},
    {"strictspatial",
     "requestFrameFilter: Misbehave requested frame 1 of its strict spatial dependency "
     "MemoryClip for output frame 0"},
    {"badformat", "newVideoFrame: format Gray8 given with 2 bytes per sample and 1 planes instead of 1 and 1"},
};

// Joins the shared faults with those of one face. A fault must not be in both lists, because its
// name becomes the test name and a duplicate would be rejected.
std::vector<Violation> violations(lh::PluginApi api, const Faults &own) {
    std::vector<Violation> out;
    for (const Faults *list : {&kCommonFaults, &own})
        for (const auto &[fault, message] : *list) out.push_back({api, fault, message});
    return out;
}

// GoogleTest accepts only letters, digits and underscores in such names, so fault strings must
// keep to them.
std::string faultName(const ::testing::TestParamInfo<Violation> &info) { return info.param.fault; }

INSTANTIATE_TEST_SUITE_P(Api3, Strictness, ::testing::ValuesIn(violations(lh::PluginApi::Api3, kApi3Faults)),
                         faultName);
INSTANTIATE_TEST_SUITE_P(Api4, Strictness, ::testing::ValuesIn(violations(lh::PluginApi::Api4, kApi4Faults)),
                         faultName);

// A handler that returns turns a violation into a failed frame, or a failed
// call, not a crash; everything is released all the same.
class ViolationHandler : public ::testing::TestWithParam<lh::PluginApi> {
protected:
    // Creating the core calls options(), whose handler captures this. The handler touches only
    // seen, which is already constructed at that point.
    ViolationHandler() : core(options()) { core.loadPlugin(LM_HOST_TEST_PLUGIN, GetParam()); }

    lh::CoreOptions options() {
        lh::CoreOptions o;
        o.onViolation = [this](const std::string &what) { seen.push_back(what); };
        return o;
    }

    // Builds a one-frame source and leaves out the at argument, so the fault strikes at frame 0.
    // The frame passes to the clip, leaving no reference behind in this function.
    lh::Map misbehave(const char *fault) {
        const lh::Format &gray = core.format(lh::ColorFamily::Gray, lh::SampleType::Integer, 8);
        std::vector<lh::Frame> frames;
        frames.push_back(core.newFrame(gray, 8, 8));
        lh::Map args;
        args.setClip("clip", core.clipFromFrames(std::move(frames))).setData("fault", fault);
        return core.invoke("hosttest", "Misbehave", args);
    }

    // Runs after the test body has released its clips but while the core still exists, so whatever
    // is still counted was leaked on the violation path.
    void TearDown() override {
        const lh::Counters c = core.counters();
        EXPECT_EQ(c.frameRefs + c.nodeRefs + c.filterInstances + c.frames + c.nodes, 0);
    }

    // This must stay declared before core: members are destroyed in reverse order, so the handler
    // can still append to it while the core shuts down.
    std::vector<std::string> seen;
    lh::Core core;
};

TEST_P(ViolationHandler, ThatReturnsFailsTheFrameInstead) {
    {
        // The inner block releases the clip before seen is compared, so a further violation while
        // the filter is freed would show up as an extra entry.
        lh::Clip clip = misbehave("wrongsize").getClip("clip");
        try {
            clip.getFrame(0);
            ADD_FAILURE() << "no error";
        } catch (const lh::FrameError &e) {
            EXPECT_STREQ(e.what(),
                         "host contract violation: Misbehave returned frame 0 with size 16x8 instead of "
                         "the declared 8x8");
        }
    }
    // The handler receives the bare message; the "host contract violation: " prefix appears only
    // in the exception text. Exactly one entry also proves that the violation is reported once.
    EXPECT_EQ(seen, std::vector<std::string>{"Misbehave returned frame 0 with size 16x8 instead of the declared 8x8"});
}

INSTANTIATE_TEST_SUITE_P(Faces, ViolationHandler, bothFaces(), faceParamName);

// Through API 4 a refused filter fails the call and its instance is freed.
TEST(ViolationHandlerApi4, ThatReturnsFailsARefusedFilter) {
    // Declared before the core for the same reason as in the fixture: the handler refers to it
    // until the core is gone.
    std::vector<std::string> seen;
    lh::CoreOptions options;
    options.onViolation = [&](const std::string &what) { seen.push_back(what); };
    lh::Core core(options);
    core.loadPlugin(LM_HOST_TEST_PLUGIN, lh::PluginApi::Api4);
    {
        const lh::Format &gray = core.format(lh::ColorFamily::Gray, lh::SampleType::Integer, 8);
        lh::Map args;
        args.setClip("clip", core.clipFromFrames({core.newFrame(gray, 8, 8)})).setData("fault", "badmode");
        const lh::Map out = core.invoke("hosttest", "Misbehave", args);
        ASSERT_TRUE(out.hasError());
        // The caller learns only that the filter was refused, while the handler gets the precise
        // reason.
        EXPECT_EQ(*out.error(), "createVideoFilter: Misbehave was refused");
        EXPECT_FALSE(out.contains("clip"));
    }
    EXPECT_EQ(seen, std::vector<std::string>{"createVideoFilter: unknown filter mode 7"});
    const lh::Counters c = core.counters();
    // misbehaveCreate does not release its instance after createVideoFilter, so the node count can
    // return to zero only if the host calls misbehaveFree for the refused filter.
    EXPECT_EQ(c.frameRefs + c.nodeRefs + c.filterInstances + c.frames + c.nodes, 0);
}

}  // namespace
}  // namespace hosttest
