// The API 4 table as a plugin sees it where it differs from API 3: property
// type constants, append modes without touch, data type hints, and formats
// as values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "api4/api4_support.h"
#include "host_test_support.h"
#include "lisselmark/host/host.h"

namespace {

namespace lh = lisselmark::host;

// Checks the API 4 function table in two ways: map operations on a map the fixture creates and
// frees, and video formats passed as plain structs. The format test builds clips with the host's
// own classes, then casts their handles to the plugin's opaque types and reads them back through
// the table. Error codes are compared as numbers and types as enum constants. Calls that break the
// contract are expected to abort with a message naming the operation, and they run in death tests
// so that the abort stays in a child process.
const VSAPI *api() { return lh::api4::table(); }

class Api4Map : public ::testing::Test {
protected:
    void SetUp() override { map = api()->createMap(); }
    void TearDown() override { api()->freeMap(map); }
    VSMap *map = nullptr;
};

TEST_F(Api4Map, TypesErrorsAndAppendModes) {
    int err = 0;
    EXPECT_EQ(api()->mapNumElements(map, "x"), -1);
    EXPECT_EQ(api()->mapGetType(map, "x"), ptUnset);
    api()->mapGetInt(map, "x", 0, &err);
    EXPECT_EQ(err, 1);  // peUnset

    ASSERT_EQ(api()->mapSetInt(map, "x", 7, maReplace), 0);
    ASSERT_EQ(api()->mapSetInt(map, "x", 8, maAppend), 0);
    EXPECT_EQ(api()->mapGetType(map, "x"), ptInt);
    EXPECT_EQ(api()->mapGetInt(map, "x", 1, &err), 8);
    // The successful read resets err from 1 to 0, so the codes that follow come from their own
    // calls.
    EXPECT_EQ(err, 0);
    api()->mapGetInt(map, "x", 2, &err);
    EXPECT_EQ(err, 4);  // peIndex
    // The index is valid here, which leaves the type as the only reason to refuse.
    api()->mapGetFloat(map, "x", 0, &err);
    EXPECT_EQ(err, 2);  // peType

    // Appending another type is refused; replacing changes the type.
    EXPECT_EQ(api()->mapSetFloat(map, "x", 1.5, maAppend), 1);
    EXPECT_EQ(api()->mapGetType(map, "x"), ptInt);
    EXPECT_EQ(api()->mapSetFloat(map, "x", 1.5, maReplace), 0);
    EXPECT_EQ(api()->mapGetType(map, "x"), ptFloat);
    // Replacing with another type removes both ints, so the one float is all that is left.
    EXPECT_EQ(api()->mapNumElements(map, "x"), 1);
}

TEST_F(Api4Map, DataKeepsItsSizeAndBytesWhateverTheHint) {
    const char bytes[] = {'a', '\0', 'b'};
    // The three values carry different hints but go under one key, so a differing hint does not
    // make an append fail as a differing type would.
    EXPECT_EQ(api()->mapSetData(map, "d", bytes, 3, dtBinary, maReplace), 0);
    EXPECT_EQ(api()->mapSetData(map, "d", "text", -1, dtUtf8, maAppend), 0);
    EXPECT_EQ(api()->mapSetData(map, "d", "?", 1, dtUnknown, maAppend), 0);
    EXPECT_EQ(api()->mapGetType(map, "d"), ptData);
    EXPECT_EQ(api()->mapGetDataSize(map, "d", 0, nullptr), 3);
    // Comparing 3 bytes reaches the 'b' behind the embedded zero, which a string comparison would
    // never look at.
    EXPECT_EQ(std::memcmp(api()->mapGetData(map, "d", 0, nullptr), bytes, 3), 0);
    EXPECT_STREQ(api()->mapGetData(map, "d", 1, nullptr), "text");
    EXPECT_EQ(api()->mapNumElements(map, "d"), 3);

    api()->mapSetError(map, "Something: went wrong");
    EXPECT_STREQ(api()->mapGetError(map), "Something: went wrong");
    // Setting an error removes the entries: "d" goes from 3 elements to absent, which reads as -1
    // and not as 0.
    EXPECT_EQ(api()->mapNumElements(map, "d"), -1);
}

using Api4MapDeathTest = Api4Map;

TEST_F(Api4MapDeathTest, RefusesWhatApi4DoesNotHave) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    api()->mapSetInt(map, "x", 1, maReplace);
    EXPECT_DEATH(api()->mapGetInt(map, "absent", 0, nullptr),
                 "host contract violation: mapGetInt: key 'absent' is absent and no error pointer was given");
    // API 3's touch mode has no counterpart here.
    EXPECT_DEATH(api()->mapSetInt(map, "x", 2, 2), "host contract violation: mapSetInt: unknown append mode 2");
    // The append mode is a valid one, so the hint 5 is the only thing left to refuse.
    EXPECT_DEATH(api()->mapSetData(map, "d", "x", 1, 5, maReplace),
                 "host contract violation: mapSetData: unknown data type hint 5");
}

// Formats are values: the face describes each host format by its fields and
// finds the host format again from any value with the same fields.
TEST(Api4Formats, AreValuesThatFindTheHostFormat) {
    lh::Core core;
    // To a plugin the core is an opaque pointer; here it is the address of the host core's state,
    // cast to the plugin's type.
    VSCore *vsCore = reinterpret_cast<VSCore *>(&core.state());
    // Subsampling differs between the directions, 1 across and 0 down, so a mix-up of the two
    // fields would show in the checks below.
    const lh::Format &yuv = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 10, 1, 0);
    std::vector<lh::Frame> frames;
    frames.push_back(core.newFrame(yuv, 8, 4));
    frames.push_back(core.newFrame(yuv, 8, 4));
    lh::Clip clip = core.clipFromFrames(std::move(frames));

    const VSVideoInfo *vi = api()->getVideoInfo(reinterpret_cast<VSNode *>(clip.handle()));
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->format.colorFamily, static_cast<int>(cfYUV));  // both faces name an enum VSColorFamily
    EXPECT_EQ(vi->format.sampleType, static_cast<int>(stInteger));
    EXPECT_EQ(vi->format.bitsPerSample, 10);
    // Ten bits do not fit in one byte, so each sample takes two.
    EXPECT_EQ(vi->format.bytesPerSample, 2);
    EXPECT_EQ(vi->format.subSamplingW, 1);
    EXPECT_EQ(vi->format.subSamplingH, 0);
    EXPECT_EQ(vi->format.numPlanes, 3);
    EXPECT_EQ(vi->width, 8);
    EXPECT_EQ(vi->numFrames, 2);

    // A copy of the value made by the plugin names the same format.
    const VSVideoFormat copy = vi->format;
    // The copy lives at another address than the host's own value, so the format can be found only
    // by comparing fields. The null argument means no source frame for properties.
    VSFrame *f = api()->newVideoFrame(&copy, 8, 4, nullptr, vsCore);
    ASSERT_NE(f, nullptr);
    // Pointers are compared on purpose: the frame must report the host's single value for this
    // format, not the address of the plugin's copy.
    EXPECT_EQ(api()->getVideoFrameFormat(f), lh::api4::toVS(core.state(), &yuv));
    EXPECT_EQ(api()->getStride(f, 1) % 64, 0);
    // Plane 1 is subsampled once across, so its width is 8 >> 1 = 4.
    EXPECT_EQ(api()->getFrameWidth(f, 1), 4);
    // The caller owns the frame that newVideoFrame returned and has to give it back.
    api()->freeFrame(f);

    lh::ClipOptions variable;
    // Both frames below have the same format, so it is this option and not a difference between
    // frames that makes the clip's format undefined.
    variable.variableFormat = true;
    lh::Clip mixed = core.clipFromFrames({core.newFrame(yuv, 8, 4), core.newFrame(yuv, 8, 4)}, variable);
    const VSVideoInfo *mixedVi = api()->getVideoInfo(reinterpret_cast<VSNode *>(mixed.handle()));
    EXPECT_EQ(mixedVi->format.colorFamily, static_cast<int>(cfUndefined));
    EXPECT_EQ(mixedVi->format.numPlanes, 0);
}

TEST(Api4TableDeathTest, EveryMemberIsAnOperationOrAbortsNamingItself) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    EXPECT_TRUE(hosttest::everyMemberFilled(*api()));
    // The table that holds the plugin functions is separate from VSAPI and needs its own check for
    // null members.
    EXPECT_TRUE(hosttest::everyMemberFilled(*lh::api4::pluginTable()));
    EXPECT_DEATH(api()->getAudioInfo(),
                 "built-in host: API 4 VSAPI member getAudioInfo was called; this host does not provide it");
    EXPECT_DEATH(api()->mapGetDataTypeHint(), "API 4 VSAPI member mapGetDataTypeHint was called");
}

}  // namespace
