// Inputs the fuzzers turned up, kept as cases: each clip and argument set is
// one that made a version of the filter fail, and the output must match the
// straightforward reference.
#include <string>

#include "expected_output.h"
#include "plugin_fixture.h"

namespace lisselmark::test {
namespace {

struct FindingCase {
    const char* name;
    ClipShape clip;
    int maxValue;  // samples are drawn from 0..maxValue, past peak included
    ExpectedParams params;
};

ExpectedParams meanWith(int diameter, double sdev, double idev, double cs, int kernS, int kernI) {
    ExpectedParams e;
    for (int p = 0; p < 3; ++p) {
        e.diameter[p] = diameter;
        e.sdev[p] = sdev;
        e.idev[p] = idev;
        e.cs[p] = cs;
    }
    e.kernS = kernS;
    e.kernI = kernI;
    return e;
}

const FindingCase kFindings[] = {
    // A vector version of the mean's interior crashed on a 10-bit 4:1:0 clip
    // holding samples past peak: 4 x 4 chroma planes (d + 1 a side) and a luma
    // plane whose interior is wide enough for the vector path.
    {"10-bit 4:1:0 past peak, d = 3",
     {lh::ColorFamily::YUV, 10, 2, 2, 16, 16, 1},
     65535,
     meanWith(3, 1.0, 1.0, 0.0, 0, 0)},
    {"10-bit 4:1:0 past peak, default kernels",
     {lh::ColorFamily::YUV, 10, 2, 2, 16, 16, 1},
     65535,
     meanWith(3, 1.4, 7.0, 1.0, 2, 2)},
};

class FuzzFindingTest : public PluginCaseTest<FindingCase> {};

TEST_P(FuzzFindingTest, MatchesTheReference) {
    const FindingCase& c = testCase();
    const lh::Clip src = randomClip(c.clip, 11, c.maxValue);
    lh::Map args;
    args.setClip("clip", src);
    args.setInts("diameter", {c.params.diameter[0], c.params.diameter[1], c.params.diameter[2]});
    args.setFloats("sdev", {c.params.sdev[0], c.params.sdev[1], c.params.sdev[2]});
    args.setFloats("idev", {c.params.idev[0], c.params.idev[1], c.params.idev[2]});
    args.setFloats("cs", {c.params.cs[0], c.params.cs[1], c.params.cs[2]});
    args.setInt("kerns", c.params.kernS);
    args.setInt("kerni", c.params.kernI);
    args.setInt("restype", c.params.resType);
    const lh::Map out = call(args);
    ASSERT_FALSE(out.hasError()) << *out.error();
    const lh::Frame source = src.getFrame(0);
    expectFrameMatches(out.getClip("clip").getFrame(0), source, source, c.params);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzFindingTest, ::testing::Combine(pluginApis(), ::testing::ValuesIn(kFindings)),
                         caseTestName<FindingCase>);

}  // namespace
}  // namespace lisselmark::test
