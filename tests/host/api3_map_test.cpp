// The API 3 map operations as a plugin sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api3/api3_support.h"
#include "host_test_support.h"
#include "lisselmark/host/host.h"

namespace {

// Drives the map operations through the function table and checks the values they return, the
// error codes they write and the aborts that follow a broken contract. The fixture gives each test
// an empty map and frees it afterwards, so entries set by one test are not seen by the next. Death
// tests make the failing call in a child process, which leaves the parent's map usable for the
// checks after it. The last two tests do without the fixture: one takes its map from a frame, the
// other checks the table itself.
const VSAPI *api() { return lisselmark::host::api3::table(); }

class Api3Map : public ::testing::Test {
protected:
    void SetUp() override { map = api()->createMap(); }
    void TearDown() override { api()->freeMap(map); }
    VSMap *map = nullptr;
};

TEST_F(Api3Map, AbsentKeysAndIndicesSetTheErrorFlag) {
    int err = 0;
    EXPECT_EQ(api()->propNumElements(map, "x"), -1);
    EXPECT_EQ(api()->propGetType(map, "x"), 'u');
    // The returned value is ignored because the code in err is what counts; the same read with a
    // null error pointer aborts.
    api()->propGetInt(map, "x", 0, &err);
    EXPECT_EQ(err, lisselmark::host::api3::peUnset);

    ASSERT_EQ(api()->propSetInt(map, "x", 7, paReplace), 0);
    ASSERT_EQ(api()->propSetInt(map, "x", 8, paAppend), 0);
    EXPECT_EQ(api()->propNumElements(map, "x"), 2);
    EXPECT_EQ(api()->propGetType(map, "x"), 'i');
    EXPECT_EQ(api()->propGetInt(map, "x", 1, &err), 8);
    // A read that succeeds writes 0 over the earlier peUnset, so err needs no reset between calls.
    EXPECT_EQ(err, 0);

    // With 7 and 8 stored the valid indices are 0 and 1, so 2 is the first past the end and -1
    // lies below the start.
    api()->propGetInt(map, "x", 2, &err);
    EXPECT_EQ(err, lisselmark::host::api3::peIndex);
    api()->propGetInt(map, "x", -1, &err);
    EXPECT_EQ(err, lisselmark::host::api3::peIndex);
    // Index 0 exists, so the refusal can come only from asking an int key for a float.
    api()->propGetFloat(map, "x", 0, &err);
    EXPECT_EQ(err, lisselmark::host::api3::peType);
}

TEST_F(Api3Map, AppendModes) {
    api()->propSetFloat(map, "f", 1.5, paAppend);
    api()->propSetFloat(map, "f", 2.5, paAppend);
    // Replacing drops both 1.5 and 2.5, not just the last value, so the count falls from 2 to 1.
    api()->propSetFloat(map, "f", 3.5, paReplace);
    EXPECT_EQ(api()->propNumElements(map, "f"), 1);
    EXPECT_EQ(api()->propGetFloat(map, "f", 0, nullptr), 3.5);

    // Appending or touching another type is refused and changes nothing;
    // replacing changes the type.
    EXPECT_EQ(api()->propSetInt(map, "f", 1, paAppend), 1);
    EXPECT_EQ(api()->propSetInt(map, "f", 1, paTouch), 1);
    EXPECT_EQ(api()->propGetType(map, "f"), 'f');
    EXPECT_EQ(api()->propSetInt(map, "f", 4, paReplace), 0);
    EXPECT_EQ(api()->propGetType(map, "f"), 'i');

    // Touching an absent key creates it with a type but no elements: the count is 0, not the -1 of
    // a missing key, and the value passed is not stored.
    EXPECT_EQ(api()->propSetInt(map, "t", 0, paTouch), 0);
    EXPECT_EQ(api()->propNumElements(map, "t"), 0);
    EXPECT_EQ(api()->propGetType(map, "t"), 'i');
}

TEST_F(Api3Map, DataKeepsItsSizeAndBytes) {
    // The zero in the middle shows that the given length counts: measured as a C string, this data
    // would have size 1 instead of 3.
    const char bytes[] = {'a', '\0', 'b'};
    api()->propSetData(map, "d", bytes, 3, paReplace);
    // A size of -1 has the length taken from the terminating zero of the text.
    api()->propSetData(map, "d", "text", -1, paAppend);
    EXPECT_EQ(api()->propGetType(map, "d"), 's');
    EXPECT_EQ(api()->propGetDataSize(map, "d", 0, nullptr), 3);
    EXPECT_EQ(std::memcmp(api()->propGetData(map, "d", 0, nullptr), bytes, 3), 0);
    EXPECT_STREQ(api()->propGetData(map, "d", 1, nullptr), "text");
}

TEST_F(Api3Map, SetErrorCopiesTheTextAndDropsTheEntries) {
    EXPECT_EQ(api()->getError(map), nullptr);
    api()->propSetInt(map, "x", 1, paReplace);
    std::string message = "Something: went wrong";
    api()->setError(map, message.c_str());
    // Changing the buffer after the call shows that the map does not point into the caller's
    // string.
    message[0] = 'X';
    EXPECT_STREQ(api()->getError(map), "Something: went wrong");
    EXPECT_EQ(api()->propNumElements(map, "x"), -1);
    api()->clearMap(map);
    EXPECT_EQ(api()->getError(map), nullptr);
}

using Api3MapDeathTest = Api3Map;

TEST_F(Api3MapDeathTest, ReadingAMissingValueWithoutAnErrorPointer) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    api()->propSetInt(map, "x", 1, paReplace);
    EXPECT_DEATH(api()->propGetInt(map, "absent", 0, nullptr),
                 "host contract violation: propGetInt: key 'absent' is absent and no error pointer was given");
    // Key "x" holds one value, so index 1 is the first that is out of range.
    EXPECT_DEATH(api()->propGetInt(map, "x", 1, nullptr), "host contract violation: propGetInt: index 1 of key 'x'");
    EXPECT_DEATH(api()->propGetData(map, "x", 0, nullptr),
                 "host contract violation: propGetData: key 'x' holds another type");
}

TEST(Api3MapDeath, FreeingAMapOfTheHost) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    lisselmark::host::Core core;
    lisselmark::host::Frame frame =
        core.newFrame(core.format(lisselmark::host::ColorFamily::Gray, lisselmark::host::SampleType::Integer, 8), 4, 4);
    // This map comes from the frame and not from createMap, so the plugin may write to it but must
    // not free it.
    VSMap *props = api()->getFramePropsRW(reinterpret_cast<VSFrameRef *>(frame.handle()));
    EXPECT_DEATH(api()->freeMap(props), "host contract violation: freeMap: the map belongs to the host");
}

TEST(Api3TableDeathTest, EveryMemberIsAnOperationOrAbortsNamingItself) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    EXPECT_TRUE(hosttest::everyMemberFilled(*api()));
    EXPECT_DEATH(api()->createCore(),
                 "built-in host: API 3 VSAPI member createCore was called; this host does not provide it");
    EXPECT_DEATH(api()->getOutputIndex(), "API 3 VSAPI member getOutputIndex was called");
}

}  // namespace
