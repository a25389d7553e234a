// The same clips filtered with the same arguments through the API 3 and the
// API 4 entry point give the same frames, and the same creation errors.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "plugin/messages.h"
#include "plugin_fixture.h"

namespace lisselmark::test {
namespace {

using lh::ColorFamily;
using lh::SampleType;

// The visible samples of every plane, row after row.
std::vector<int> samplesOf(const lh::Frame& f) {
    // The flat list does not record where a row or plane ends, so two frames of different shape
    // could give equal lists. That is why expectAgreement compares format, width and height as
    // well.
    std::vector<int> out;
    for (int p = 0; p < f.numPlanes(); ++p)
        for (int y = 0; y < f.height(p); ++y)
            for (int x = 0; x < f.width(p); ++x) out.push_back(sampleAt(f, p, x, y));
    return out;
}

// How to build one call's clips and arguments in any core.
struct Call {
    ClipShape clip;
    // When empty, the call passes no ppclip at all.
    std::optional<ClipShape> pp;
    lh::ClipOptions clipOptions;
    int maxValue = -1;
    // Does nothing by default, so invoke can call it without checking whether it was set.
    std::function<void(lh::Map&)> args = [](lh::Map&) {};
};

// Keeps two cores side by side, each with the same plugin file loaded through a different API.
// Clips belong to the core they were built in, so a call is described by a Call and built anew in
// each core.
class FacesAgree : public ::testing::Test {
protected:
    void SetUp() override {
        // Checking the API that was reported back makes sure that the two cores really differ;
        // otherwise the comparisons could pass with one face tested twice.
        ASSERT_EQ(api3_.loadPlugin(LISSELMARK_PLUGIN_PATH, lh::PluginApi::Api3).api, lh::PluginApi::Api3);
        ASSERT_EQ(api4_.loadPlugin(LISSELMARK_PLUGIN_PATH, lh::PluginApi::Api4).api, lh::PluginApi::Api4);
    }

    void TearDown() override {
        // The test body's maps, clips and frames are gone by now while the cores still live, so
        // whatever is still counted was left behind by the calls.
        for (lh::Core* core : {&api3_, &api4_}) {
            const lh::Counters c = core->counters();
            EXPECT_EQ(c.frameRefs + c.nodeRefs + c.filterInstances, 0);
        }
    }

    static lh::Map invoke(lh::Core& core, const Call& call) {
        lh::Map args;
        // The fixed seeds give both cores the same samples, while 31 and 32 differ so that ppclip
        // is not a copy of the clip. The clip options go to the main clip only.
        args.setClip("clip", randomClip(core, call.clip, 31, call.maxValue, call.clipOptions));
        if (call.pp) args.setClip("ppclip", randomClip(core, *call.pp, 32, call.maxValue));
        call.args(args);
        return core.invoke("lisselmark", "Lisselmark", args);
    }

    // Runs the call through both faces and checks that they agree: the same
    // error, or frames equal in format, size, samples and properties. Returns
    // the error, if any.
    std::optional<std::string> expectAgreement(const Call& call, const std::string& what) {
        const lh::Map out3 = invoke(api3_, call);
        const lh::Map out4 = invoke(api4_, call);
        // With no error on either side both values are empty and compare equal, so this line also
        // catches a call that fails through one face only.
        EXPECT_EQ(out3.error(), out4.error()) << what;
        // Returns whichever error exists when just one face failed. The disagreement is already
        // recorded above, and there are no two output clips to compare.
        if (out3.hasError() || out4.hasError()) return out3.error() ? out3.error() : out4.error();
        const lh::Clip clip3 = out3.getClip("clip");
        const lh::Clip clip4 = out4.getClip("clip");
        EXPECT_EQ(clip3.numFrames(), clip4.numFrames()) << what;
        for (int n = 0; n < clip3.numFrames(); ++n) {
            const lh::Frame f3 = clip3.getFrame(n);
            const lh::Frame f4 = clip4.getFrame(n);
            // Compares names, not addresses as expectFrameMatches does, because these two frames
            // come from different cores.
            EXPECT_EQ(f3.format().name, f4.format().name) << what;
            EXPECT_EQ(f3.width(), f4.width()) << what;
            EXPECT_EQ(f3.height(), f4.height()) << what;
            EXPECT_EQ(samplesOf(f3), samplesOf(f4)) << what << ", frame " << n;
            EXPECT_EQ(f3.props().getInt("SourceFrame"), f4.props().getInt("SourceFrame")) << what;
            EXPECT_EQ(f3.props().getData("Tag"), f4.props().getData("Tag")) << what;
        }
        return std::nullopt;
    }

    lh::Core api3_;
    lh::Core api4_;
};

TEST_F(FacesAgree, FramesAreIdenticalForEveryEstimatorAndWidth) {
    const struct {
        ClipShape clip;
        int maxValue;
    } clips[] = {
        {{ColorFamily::YUV, 8, 1, 1, 24, 16}, -1},
        {{ColorFamily::Gray, 10, 0, 0, 16, 12}, 1100},  // samples past peak
        {{ColorFamily::YUV, 16, 1, 0, 16, 10}, -1},
    };
    for (int restype = 0; restype <= 3; ++restype)
        for (int d2 = 0; d2 <= 1; ++d2)
            for (const auto& c : clips) {
                // ppclip and a planes subset on alternating combinations.
                const bool withPp = (restype + d2) % 2 == 0;
                // For a d2 of 0 or 1 this is the same parity as withPp, so a YUV clip gets both
                // extras or neither: restype 1 with d2 1 gets both, restype 1 with d2 0 gets none.
                // Gray is left out because it has no plane 2.
                const bool subset = c.clip.family != ColorFamily::Gray && restype % 2 == d2;
                Call call;
                call.clip = c.clip;
                call.maxValue = c.maxValue;
                if (withPp) call.pp = c.clip;
                call.args = [=](lh::Map& m) {
                    m.setInt("restype", restype);
                    m.setInt("d2", d2);
                    // Two values for up to three planes, so the last plane's diameter has to be
                    // filled in by the filter. The gray clip gets the same list, longer than its
                    // plane count, and must still succeed.
                    m.setInts("diameter", {5, 3});
                    if (subset) m.setInts("planes", {2, 0});
                };
                const std::string what = "restype " + std::to_string(restype) + " d2 " + std::to_string(d2) + " " +
                                         std::to_string(c.clip.bits) + "-bit" + (withPp ? " ppclip" : "") +
                                         (subset ? " planes 2,0" : "");
                // Agreement is not enough here: two identical errors would satisfy
                // expectAgreement, but these calls have to succeed.
                EXPECT_EQ(expectAgreement(call, what), std::nullopt) << what;
            }
}

// Random arguments, each call perturbing one or two of them from a valid
// call: both faces reach the same verdict, and between them the calls meet
// every creation error there is.
TEST_F(FacesAgree, CreationErrorsAreIdenticalOverRandomArguments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<ClipShape> valid = {
        {ColorFamily::YUV, 8, 1, 1, 24, 16},
        {ColorFamily::Gray, 10, 0, 0, 16, 12},
        {ColorFamily::YUV, 16, 0, 0, 14, 10},
        {ColorFamily::YUV, 12, 1, 0, 20, 8},
        {ColorFamily::YUV, 32, 1, 1, 24, 16, 2, SampleType::Float},
    };
    // Each shape has one thing wrong: 16-bit float, 32-bit and 17-bit integer samples, an odd
    // width of 25 and an odd height of 15.
    const std::vector<ClipShape> invalid = {
        {ColorFamily::YUV, 16, 1, 1, 24, 16, 2, SampleType::Float},
        {ColorFamily::Gray, 32, 0, 0, 24, 16},
        {ColorFamily::Gray, 17, 0, 0, 24, 16},
        {ColorFamily::YUV, 8, 0, 0, 25, 16},
        {ColorFamily::Gray, 16, 0, 0, 24, 15},
    };
    // The huge values here and below turn into valid ones when cut to 32 bits: (1 << 32) + 3
    // becomes 3, and -(1 << 40) becomes 0. A face that narrowed the value before checking it would
    // accept what the other one rejects.
    const std::vector<int64_t> diameters = {-1, 1, 2, 3, 4, 5, 7, 9, 11, 15, 17, 25, (int64_t{1} << 32) + 3};
    const std::vector<double> deviations = {-0.5, 0.0, 0.7, 1.4, 3.0, nan};
    const std::vector<int64_t> kernels = {-1, 0, 5, 9, 10, (int64_t{1} << 32) + 2};
    const std::vector<int64_t> restypes = {-1, 0, 1, 2, 3, 4, -(int64_t{1} << 40)};
    const std::vector<int64_t> d2s = {-1, 0, 1, int64_t{1} << 40};
    const std::vector<int64_t> planes = {-1, 0, 1, 2, 3, (int64_t{1} << 32) + 1};

    // The fixed seed repeats the same sequence of calls on each run. Changing the seed, the lists
    // or the order of the draws changes which errors are met, and the checks after the loop depend
    // on that.
    std::mt19937 rng(2024);
    auto pick = [&rng](const auto& list) {
        // The distribution includes both ends, hence size() - 1, and the list must not be empty.
        return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
    };
    auto count = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    std::set<std::string> seen;
    int successes = 0;
    for (int iteration = 0; iteration < 400; ++iteration) {
        Call call;
        call.clip = pick(valid);
        // Values are drawn here once and captured by copy, because the edits run twice, once per
        // core. Drawing inside an edit would give the two faces different arguments.
        std::vector<std::function<void(lh::Map&)>> edits;
        const int perturbations = count(1, 2);
        for (int k = 0; k < perturbations; ++k) {
            // Eleven equally likely cases. Three of them share the deviations' code, so sdev, idev
            // and cs together come up three times as often as diameter.
            switch (count(0, 10)) {
            case 0: {
                // Up to four values, one more than a clip has planes, so overlong lists are tried
                // too.
                std::vector<int64_t> list(static_cast<size_t>(count(1, 4)));
                for (auto& v : list) v = pick(diameters);
                edits.push_back([list](lh::Map& m) { m.setInts("diameter", list); });
                break;
            }
            case 1:
            case 2:
            case 3: {
                static const char* const kKeys[] = {"sdev", "idev", "cs"};
                const char* key = kKeys[count(0, 2)];
                std::vector<double> list(static_cast<size_t>(count(1, 4)));
                for (auto& v : list) v = pick(deviations);
                edits.push_back([key, list](lh::Map& m) { m.setFloats(key, list); });
                break;
            }
            case 4: {
                const char* key = count(0, 1) ? "kerns" : "kerni";
                const int64_t v = pick(kernels);
                edits.push_back([key, v](lh::Map& m) { m.setInt(key, v); });
                break;
            }
            case 5: {
                const int64_t v = pick(restypes);
                edits.push_back([v](lh::Map& m) { m.setInt("restype", v); });
                break;
            }
            case 6: {
                const int64_t v = pick(d2s);
                edits.push_back([v](lh::Map& m) { m.setInt("d2", v); });
                break;
            }
            case 7: {
                // Values are drawn independently, so a list can name the same plane twice.
                std::vector<int64_t> list(static_cast<size_t>(count(1, 3)));
                for (auto& v : list) v = pick(planes);
                edits.push_back([list](lh::Map& m) { m.setInts("planes", list); });
                break;
            }
            // Replaces the clip but not a ppclip drawn by an earlier perturbation, which then
            // keeps the shape of the previous clip.
            case 8: call.clip = pick(invalid); break;
            case 9:
                call.clipOptions.variableFormat = count(0, 1) == 1;
                // Exactly one of the two flags ends up set, so a clip varies in format or in size,
                // not in both.
                call.clipOptions.variableSize = !call.clipOptions.variableFormat;
                break;
            case 10: {
                ClipShape pp = call.clip;
                switch (count(0, 5)) {
                case 0:
                    // The result always differs from the clip's format: float becomes 16-bit
                    // integer, 8 bits become 10, and any other depth becomes 8.
                    if (pp.sampleType == SampleType::Float)
                        pp.sampleType = SampleType::Integer, pp.bits = 16;
                    else
                        pp.bits = pp.bits == 8 ? 10 : 8;
                    break;
                case 1: pp.family = pp.family == ColorFamily::Gray ? ColorFamily::YUV : ColorFamily::Gray; break;
                // Steps of 2 keep an even size even, so that only the mismatch with the clip is
                // new.
                case 2: pp.height += 2; break;
                case 3: pp.width += 2; break;
                case 4: pp.frames += 1; break;
                default: break;  // the same: passes
                }
                call.pp = pp;
                break;
            }
            }
        }
        call.args = [edits](lh::Map& m) {
            for (const auto& edit : edits) edit(m);
        };
        const std::optional<std::string> error = expectAgreement(call, "iteration " + std::to_string(iteration));
        if (error)
            seen.insert(*error);
        else
            ++successes;
        // Stops at the first disagreement, whose iteration number is in the message. The coverage
        // checks below then see a shortened run and may fail as well.
        if (HasFailure()) break;
    }

    // Errors that both faces must produce at some point. The two dimension messages need different
    // diameters: on a 24x16 4:2:0 clip, 17 does not fit plane 0, while 9 fits plane 0 but not the
    // 12x8 plane 1.
    const std::set<std::string> every = {
        messages::kDiameter,
        messages::kSdev,
        messages::kIdev,
        messages::kCs,
        messages::kKerns,
        messages::kKerni,
        messages::kRestype,
        messages::kConstantFormat,
        messages::kSampleType,
        messages::kConstantDimensions,
        messages::kEvenDimensions,
        "Lisselmark: diameter[0] must be less than the dimensions of plane 0.",
        "Lisselmark: diameter[1] must be less than the dimensions of plane 1.",
        messages::kPlaneOutOfRange,
        messages::kPlaneTwice,
        messages::kPpFormat,
        messages::kPpDimensions,
        messages::kPpFrames,
    };
    // Checked in both directions: a message that was never met means the random calls lost
    // coverage, and one outside the list means a new or changed error text that has to be added
    // above.
    for (const std::string& message : every) EXPECT_EQ(seen.count(message), 1u) << "never met: " << message;
    for (const std::string& message : seen) EXPECT_EQ(every.count(message), 1u) << "unexpected: " << message;
    // Keeps the run from consisting almost wholly of rejected calls, since frames are compared
    // only when a call succeeds.
    EXPECT_GT(successes, 40);
}

}  // namespace
}  // namespace lisselmark::test
