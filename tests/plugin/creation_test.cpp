/*
 * Creates the filter through the host under both plugin APIs and compares the outcome with an
 * exact error text or with success. Rows of kCases pair a clip shape with a function that fills
 * the argument map, and Creation runs each row. CreationFaces covers what a row cannot express:
 * clips of varying format or size, a second clip, the registered signature and the environment
 * variable that picks a level. Both work on the fixture's core_, whose counters are read in
 * TearDown, so a test must not keep clips or maps beyond its body.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "platform/environment.h"
#include "platform/isa_level.h"
#include "plugin_fixture.h"

namespace lisselmark::test {
namespace {

using lh::ColorFamily;
using lh::SampleType;

// Each subsampling of 1 halves a chroma side, so planes 1 and 2 are 12x8 here. A diameter has to
// be below both sides of its plane, which makes 7 the largest odd one that fits chroma.
const ClipShape kYuv420{ColorFamily::YUV, 8, 1, 1, 24, 16};
const ClipShape kGray{ColorFamily::Gray, 8, 0, 0, 24, 16};

// One row of the table. Names must stay distinct after caseTestName replaces everything but
// letters and digits with underscores, because gtest refuses duplicate test names.
struct CreationCase {
    const char* name;
    ClipShape clip;
    // Runs after "clip" is already in the map, and adds only the arguments the case is about.
    std::function<void(lh::Map&)> args;
    std::string expected;  // empty: creation succeeds
};

// Every ordered comparison with NaN is false, so a check of the form value < 0 would let it pass;
// the cases using it expect the same refusal as for a negative number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where a row breaks several rules, its text is that of the rule checked first, so these rows pin
// the order of the checks. The values around 1LL << 32 guard against plain truncation to 32 bits:
// (1LL << 32) + 3 would become a valid diameter of 3, (1LL << 32) + 2 a valid kerns of 2, -(1LL <<
// 40) a valid restype of 0, and (1LL << 32) + 1 a valid plane 1. Each must be refused instead.
const CreationCase kCases[] = {
    // Per-plane arguments, in the order they are checked.
    {"even diameter", kYuv420, [](lh::Map& m) { m.setInts("diameter", {4}); },
     "Lisselmark: diameter must be an odd number greater than 1."},
    {"diameter one", kYuv420, [](lh::Map& m) { m.setInts("diameter", {1}); },
     "Lisselmark: diameter must be an odd number greater than 1."},
    {"diameter saturates", kYuv420, [](lh::Map& m) { m.setInts("diameter", {(1LL << 32) + 3}); },
     "Lisselmark: diameter[0] must be less than the dimensions of plane 0."},
    {"negative sdev", kYuv420, [](lh::Map& m) { m.setFloats("sdev", {-0.1}); }, "Lisselmark: sdev must be at least 0."},
    {"NaN sdev", kYuv420, [](lh::Map& m) { m.setFloats("sdev", {kNaN}); }, "Lisselmark: sdev must be at least 0."},
    {"negative idev", kYuv420, [](lh::Map& m) { m.setFloats("idev", {-1.0}); }, "Lisselmark: idev must be at least 0."},
    {"NaN idev", kYuv420, [](lh::Map& m) { m.setFloats("idev", {kNaN}); }, "Lisselmark: idev must be at least 0."},
    {"negative cs", kYuv420, [](lh::Map& m) { m.setFloats("cs", {-2.0}); }, "Lisselmark: cs must be at least 0."},
    {"diameter before sdev", kYuv420,
     [](lh::Map& m) {
         // Both values are invalid; within a plane the diameter is checked first.
         m.setInts("diameter", {6});
         m.setFloats("sdev", {-1.0});
     },
     "Lisselmark: diameter must be an odd number greater than 1."},
    {"plane 0 before plane 1", kYuv420,
     [](lh::Map& m) {
         // Plane 0 has a good diameter and a bad cs, plane 1 an even diameter. The cs text shows
         // that a plane's arguments are all checked before the next plane's, not diameters first
         // across planes.
         m.setInts("diameter", {3, 4});
         m.setFloats("cs", {-1.0});
     },
     "Lisselmark: cs must be at least 0."},
    {"plane 1 validated on a gray clip", kGray,
     [](lh::Map& m) {
         // The even 2 belongs to a plane this clip lacks and is still refused. Only the comparison
         // with plane dimensions is limited to existing planes, as the 6x6 gray case further down
         // shows.
         m.setInts("diameter", {5, 2});
     },
     "Lisselmark: diameter must be an odd number greater than 1."},
    {"plane 2 sdev", kYuv420,
     [](lh::Map& m) {
         // The first two elements are valid, so the error can only come from the third; unlike the
         // dimension errors, its text carries no plane index.
         m.setFloats("sdev", {1.0, 2.0, -3.0});
     },
     "Lisselmark: sdev must be at least 0."},
    {"elements past the third are ignored", kYuv420,
     [](lh::Map& m) {
         // The fourth element is even and would be refused if it were read.
         m.setInts("diameter", {3, 3, 3, 4});
     },
     ""},
    // Scalar arguments.
    {"kerns negative", kYuv420, [](lh::Map& m) { m.setInt("kerns", -1); },
     "Lisselmark: kerns must be between 0 and 9 (inclusive)."},
    {"kerns ten", kYuv420, [](lh::Map& m) { m.setInt("kerns", 10); },
     "Lisselmark: kerns must be between 0 and 9 (inclusive)."},
    {"kerns saturates", kYuv420, [](lh::Map& m) { m.setInt("kerns", (1LL << 32) + 2); },
     "Lisselmark: kerns must be between 0 and 9 (inclusive)."},
    {"kerni ten", kYuv420, [](lh::Map& m) { m.setInt("kerni", 10); },
     "Lisselmark: kerni must be between 0 and 9 (inclusive)."},
    {"restype four", kYuv420, [](lh::Map& m) { m.setInt("restype", 4); },
     "Lisselmark: restype must be between 0 and 3 (inclusive)."},
    {"restype saturates", kYuv420, [](lh::Map& m) { m.setInt("restype", -(1LL << 40)); },
     "Lisselmark: restype must be between 0 and 3 (inclusive)."},
    {"kerns before kerni", kYuv420,
     [](lh::Map& m) {
         // Both are above 9, so the text tells which is checked first.
         m.setInt("kerns", 11);
         m.setInt("kerni", 11);
     },
     "Lisselmark: kerns must be between 0 and 9 (inclusive)."},
    {"arguments before the clip",
     {ColorFamily::YUV, 32, 1, 1, 24, 16, 2, SampleType::Float},
     [](lh::Map& m) { m.setInt("restype", 9); },
     "Lisselmark: restype must be between 0 and 3 (inclusive)."},
    {"sdev and cs zero pass", kYuv420,
     [](lh::Map& m) {
         // Zero is the inclusive lower bound for both, and a d2 of -1 is accepted too.
         m.setFloats("sdev", {0.0});
         m.setFloats("cs", {0.0});
         m.setInt("d2", -1);
     },
     ""},
    // The clip.
    {"32-bit float 4:2:0 clip", {ColorFamily::YUV, 32, 1, 1, 24, 16, 2, SampleType::Float}, [](lh::Map&) {}, ""},
    {"32-bit float gray clip", {ColorFamily::Gray, 32, 0, 0, 24, 16, 2, SampleType::Float}, [](lh::Map&) {}, ""},
    {"16-bit float clip",
     {ColorFamily::YUV, 16, 0, 0, 24, 16, 2, SampleType::Float},
     [](lh::Map&) {},
     "Lisselmark: clip must be 8..16 bit integer or 32 bit float."},
    {"32-bit integer clip",
     {ColorFamily::Gray, 32, 0, 0, 24, 16},
     [](lh::Map&) {},
     "Lisselmark: clip must be 8..16 bit integer or 32 bit float."},
    {"17-bit clip",
     {ColorFamily::Gray, 17, 0, 0, 24, 16},
     [](lh::Map&) {},
     "Lisselmark: clip must be 8..16 bit integer or 32 bit float."},
    {"float clip's plane sizes",
     {ColorFamily::YUV, 32, 1, 1, 16, 16, 2, SampleType::Float},
     [](lh::Map& m) { m.setInts("diameter", {9}); },
     "Lisselmark: diameter[1] must be less than the dimensions of plane 1."},
    {"odd 4:4:4 width",
     {ColorFamily::YUV, 8, 0, 0, 25, 16},
     [](lh::Map&) {},
     "Lisselmark: clip's dimensions must be multiples of 2."},
    {"odd gray height",
     {ColorFamily::Gray, 16, 0, 0, 24, 15},
     [](lh::Map&) {},
     "Lisselmark: clip's dimensions must be multiples of 2."},
    {"4:2:0 16x16 d9",
     {ColorFamily::YUV, 8, 1, 1, 16, 16},
     [](lh::Map& m) { m.setInts("diameter", {9}); },
     "Lisselmark: diameter[1] must be less than the dimensions of plane 1."},
    {"4:2:0 16x16 d9,7",
     {ColorFamily::YUV, 8, 1, 1, 16, 16},
     [](lh::Map& m) {
         // Luma is 16x16 and chroma 8x8: 9 < 16 and 7 < 8 both hold. The case before gives only 9,
         // which then also applies to plane 1 and fails there.
         m.setInts("diameter", {9, 7});
     },
     ""},
    {"4:2:0 16x16 d17",
     {ColorFamily::YUV, 8, 1, 1, 16, 16},
     [](lh::Map& m) {
         // Chroma gets a diameter that fits, which leaves 17 against 16 on plane 0 as the only
         // violation.
         m.setInts("diameter", {17, 3});
     },
     "Lisselmark: diameter[0] must be less than the dimensions of plane 0."},
    {"4:2:0 20x20 d9", {ColorFamily::YUV, 8, 1, 1, 20, 20}, [](lh::Map& m) { m.setInts("diameter", {9}); }, ""},
    {"4:2:0 10x10 d5",
     {ColorFamily::YUV, 10, 1, 1, 10, 10},
     [](lh::Map&) {},
     "Lisselmark: diameter[1] must be less than the dimensions of plane 1."},
    {"4:2:0 10x10 d5,3",
     {ColorFamily::YUV, 10, 1, 1, 10, 10},
     [](lh::Map& m) {
         // Chroma is 5x5, so 3 fits where the default of the case above does not: the diameter
         // must be strictly smaller than the side.
         m.setInts("diameter", {5, 3});
     },
     ""},
    {"diameter equal to the chroma width",
     {ColorFamily::YUV, 8, 1, 0, 18, 40},
     [](lh::Map& m) { m.setInts("diameter", {9}); },
     "Lisselmark: diameter[1] must be less than the dimensions of plane 1."},
    {"4:2:2 chroma width",
     {ColorFamily::YUV, 16, 1, 0, 14, 8},
     [](lh::Map& m) { m.setInts("diameter", {7}); },
     "Lisselmark: diameter[1] must be less than the dimensions of plane 1."},
    {"gray checks plane 0 only",
     {ColorFamily::Gray, 8, 0, 0, 6, 6},
     [](lh::Map& m) { m.setInts("diameter", {5}); },
     ""},
    // Planes.
    {"plane twice", kYuv420,
     [](lh::Map& m) {
         m.setInts("planes", {0, 0});
     },
     "Lisselmark: plane specified twice"},
    {"plane 3 of three", kYuv420, [](lh::Map& m) { m.setInts("planes", {3}); }, "Lisselmark: plane index out of range"},
    {"plane 1 of a gray clip", kGray, [](lh::Map& m) { m.setInts("planes", {1}); },
     "Lisselmark: plane index out of range"},
    {"negative plane", kYuv420, [](lh::Map& m) { m.setInts("planes", {-1}); }, "Lisselmark: plane index out of range"},
    {"huge plane", kYuv420, [](lh::Map& m) { m.setInts("planes", {(1LL << 32) + 1}); },
     "Lisselmark: plane index out of range"},
    {"second plane bad", kYuv420,
     [](lh::Map& m) {
         // The repeated 2 is not next to its first occurrence, so comparing neighbours would miss
         // it.
         m.setInts("planes", {2, 1, 2});
     },
     "Lisselmark: plane specified twice"},
    {"planes subset", kYuv420,
     [](lh::Map& m) {
         // Planes may come in any order and leave gaps; here plane 1 is left out.
         m.setInts("planes", {2, 0});
     },
     ""},
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it the struct
// would appear as raw bytes.
void PrintTo(const CreationCase& c, std::ostream* os) { *os << c.name; }

class Creation : public PluginCaseTest<CreationCase> {};

TEST_P(Creation, ReportsFirstViolationAndReleasesNodes) {
    const CreationCase& c = testCase();
    {
        lh::Map args;
        args.setClip("clip", randomClip(c.clip, 1));
        c.args(args);
        const lh::Map out = call(args);
        if (c.expected.empty()) {
            // The streamed operand is evaluated only when the assertion fails, so error() is not
            // dereferenced after a success.
            ASSERT_FALSE(out.hasError()) << *out.error();
            EXPECT_EQ(out.getClip("clip").numFrames(), c.clip.frames);
        } else {
            ASSERT_TRUE(out.hasError());
            EXPECT_EQ(*out.error(), c.expected);
            // args and out are still alive here, so a zero count means the refused creation itself
            // left no instance behind.
            EXPECT_EQ(core_.counters().filterInstances, 0);
        }
    }
    // TearDown checks that every node reference came back exactly once.
}

// Combine pairs each case with each API, so "even diameter" runs as even_diameter_Api3 and
// even_diameter_Api4.
INSTANTIATE_TEST_SUITE_P(Cases, Creation, ::testing::Combine(pluginApis(), ::testing::ValuesIn(kCases)),
                         caseTestName<CreationCase>);

class CreationFaces : public PluginFaceTest {};

TEST_P(CreationFaces, VariableFormatAndSizeAreRefused) {
    const lh::Format& f8 = core_.format(ColorFamily::Gray, SampleType::Integer, 8);
    const lh::Format& f16 = core_.format(ColorFamily::Gray, SampleType::Integer, 16);
    {
        // The frames share one size and differ only in depth, 8 against 16 bits; the block below
        // keeps the format and changes only the width, 16 against 20. Each clip thus breaks a
        // single rule.
        lh::ClipOptions variableFormat;
        variableFormat.variableFormat = true;
        lh::Map args;
        args.setClip("clip",
                     core_.clipFromFrames({core_.newFrame(f8, 16, 16), core_.newFrame(f16, 16, 16)}, variableFormat));
        EXPECT_EQ(*call(args).error(), "Lisselmark: clip must have constant format.");
    }
    {
        lh::ClipOptions variableSize;
        variableSize.variableSize = true;
        lh::Map args;
        args.setClip("clip",
                     core_.clipFromFrames({core_.newFrame(f8, 16, 16), core_.newFrame(f8, 20, 16)}, variableSize));
        EXPECT_EQ(*call(args).error(), "Lisselmark: clip must have constant dimensions.");
    }
}

TEST_P(CreationFaces, PreprocessedClipMustMatch) {
    // A null expected means that creation must succeed.
    struct PpCase {
        ClipShape pp;
        const char* expected;
    };
    // Each refused row departs from kYuv420 in one property: depth, subsampling, height, width or
    // frame count. The last row matches it in all of them.
    const PpCase cases[] = {
        {{ColorFamily::YUV, 10, 1, 1, 24, 16}, "Lisselmark: clip and ppclip must have the same format."},
        {{ColorFamily::YUV, 8, 0, 0, 24, 16}, "Lisselmark: clip and ppclip must have the same format."},
        {{ColorFamily::YUV, 8, 1, 1, 24, 18}, "Lisselmark: clip and ppclip must have the same dimensions."},
        {{ColorFamily::YUV, 8, 1, 1, 26, 16}, "Lisselmark: clip and ppclip must have the same dimensions."},
        {{ColorFamily::YUV, 8, 1, 1, 24, 16, 3}, "Lisselmark: clip and ppclip must have the same number of frames."},
        {{ColorFamily::YUV, 8, 1, 1, 24, 16, 2}, nullptr},
    };
    for (const PpCase& c : cases) {
        lh::Map args;
        args.setClip("clip", randomClip(kYuv420, 1));
        // The different seed gives the two clips different samples, so the matching row also shows
        // that only the shapes have to agree.
        args.setClip("ppclip", randomClip(c.pp, 2));
        // Plane errors come before the pre-processed clip is looked at.
        const lh::Map out = call(args);
        if (c.expected) {
            EXPECT_EQ(*out.error(), c.expected);
        } else {
            EXPECT_FALSE(out.hasError());
        }
    }
    lh::Map args;
    args.setClip("clip", randomClip(kYuv420, 1));
    args.setClip("ppclip", randomClip({ColorFamily::Gray, 8, 0, 0, 24, 16}, 2));
    args.setInts("planes", {1, 1});
    EXPECT_EQ(*call(args).error(), "Lisselmark: plane specified twice");
}

TEST_P(CreationFaces, RegistersItsIdentityAndArguments) {
    const lh::PluginInfo* info = core_.findPlugin("lisselmark");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ns, "lisselmark");
    EXPECT_EQ(info->name, "Bilateral spatial denoising filter");
    const bool api4 = GetParam() == lh::PluginApi::Api4;
    EXPECT_EQ(info->api, GetParam());
    // The API version is major << 16 | minor: 0x30006 is 3.6, and 4 << 16 | 0 is 4.0.
    EXPECT_EQ(info->apiVersion, api4 ? (4 << 16) | 0 : 0x30006);
    // API 4 carries the release's major and minor version; API 3 has no field for it.
    int major = 0, minor = 0;
    // Reads only the first two numbers; a version such as 1.2.3 would give 1 and 2, packed as
    // 0x10002.
    ASSERT_EQ(std::sscanf(LISSELMARK_PROJECT_VERSION, "%d.%d", &major, &minor), 2);
    EXPECT_EQ(info->pluginVersion, api4 ? (major << 16) | minor : 0);
    EXPECT_TRUE(info->readonly);
    const std::string suffix = ".lisselmark";
    // Keeps the subtraction below from wrapping around, and being strict it also requires
    // something before the suffix.
    ASSERT_GT(info->identifier.size(), suffix.size());
    EXPECT_EQ(info->identifier.substr(info->identifier.size() - suffix.size()), suffix);
    // Must hold before functions[0] is read below.
    ASSERT_EQ(info->functions.size(), 1u);
    EXPECT_EQ(info->functions[0].name, "Lisselmark");
    // The APIs name the clip type differently. The signature is compared as one string, so a
    // change in an argument's name, type or position fails here.
    const std::string clip = api4 ? "vnode" : "clip";
    EXPECT_EQ(info->functions[0].arguments,
              "clip:" + clip + ";ppclip:" + clip +
                  ":opt;diameter:int[]:opt;sdev:float[]:opt;idev:float[]:opt;cs:float[]:opt;"
                  "d2:int:opt;kerns:int:opt;kerni:int:opt;restype:int:opt;planes:int[]:opt;");
    EXPECT_EQ(info->functions[0].returnType, api4 ? "clip:vnode;" : "");
}

// Sets LISSELMARK_ISA for one scope and restores what it was.
class ForcedIsa {
public:
    explicit ForcedIsa(const char* value) {
        // Copied before the variable is set, since setting it may invalidate the pointer getenv
        // returned. saved_ stays without a value if the variable was not set, which keeps that
        // apart from an empty one.
        if (const char* old = std::getenv("LISSELMARK_ISA")) saved_ = old;
        setEnvironmentVariable("LISSELMARK_ISA", value);
    }
    // A copy would restore the variable a second time, possibly after another scope had set it.
    ForcedIsa(const ForcedIsa&) = delete;
    ForcedIsa& operator=(const ForcedIsa&) = delete;
    ~ForcedIsa() { setEnvironmentVariable("LISSELMARK_ISA", saved_); }

private:
    std::optional<std::string> saved_;
};

TEST_P(CreationFaces, LisselmarkIsaChoosesOrRefusesTheLevel) {
    // The result is built before forced is destroyed, so the level is in force during creation and
    // the old value is back when the caller looks at the map.
    const auto create = [this](const char* isa) {
        const ForcedIsa forced(isa);
        lh::Map args;
        args.setClip("clip", randomClip(kYuv420, 1));
        return call(args);
    };
    // Levels that cannot run are not skipped: they must be refused with a text that lists the
    // runnable ones. That list is taken at run time, so the expectation follows the machine and
    // the build.
    for (IsaLevel level : kAllIsaLevels) {
        const lh::Map out = create(isaLevelName(level));
        if (isaLevelRuns(level)) {
            EXPECT_FALSE(out.hasError()) << *out.error();
        } else {
            EXPECT_EQ(*out.error(), std::string("Lisselmark: LISSELMARK_ISA=") + isaLevelName(level) +
                                        " cannot run here; this build and processor run: " +
                                        isaLevelNames(runnableIsaLevels()) + ".");
        }
    }
    // Level names are case-sensitive. The list of levels is spelled out here, so a new level needs
    // this text changed as well.
    EXPECT_EQ(*create("AVX2").error(),
              "Lisselmark: LISSELMARK_ISA=AVX2 names no level; the levels are: scalar, avx2, avx512, neon.");
    EXPECT_FALSE(create("").hasError());
}

INSTANTIATE_TEST_SUITE_P(Faces, CreationFaces, pluginApis(), faceTestName);

}  // namespace
}  // namespace lisselmark::test
