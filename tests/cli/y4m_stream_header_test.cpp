/*
 * Checks the YUV4MPEG2 header parser from both sides. Accepted lines go through parseStreamHeader,
 * and the resulting StreamHeader is checked for its fields, its plane sizes and byte offsets, and
 * the text formatStreamHeader makes of it. Rejected lines go through errorOf, which turns the
 * thrown Y4mError into its message so that a table of cases can look for the part naming the bad
 * field.
 */
#include "y4m/stream_header.h"
#include "y4m/y4m_error.h"

#include <gtest/gtest.h>

#include <string>

namespace lisselmark::y4m {
namespace {

// A line that parses gives "(accepted)", which matches no expected message, so a wrongly accepted
// case fails and shows why. Exceptions of other types are not caught here and fail the test.
std::string errorOf(const std::string& line) {
    try {
        parseStreamHeader(line);
    } catch (const Y4mError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(StreamHeader, KeepsEveryFieldForTheOutput) {
    const std::string line = "YUV4MPEG2 W64 H48 F30000:1001 It A128:117 C420p10 XYSCSS=420P10 XCOLORRANGE=LIMITED";
    const StreamHeader header = parseStreamHeader(line);
    EXPECT_EQ(header.width, 64);
    EXPECT_EQ(header.height, 48);
    EXPECT_EQ(header.colourSpace.bitsPerSample, 10);
    // The parser takes the line without its newline, while the formatter ends it with one.
    EXPECT_EQ(formatStreamHeader(header), line + "\n");
}

TEST(StreamHeader, WithoutColourSpaceIs420AndWritesNone) {
    const StreamHeader header = parseStreamHeader("YUV4MPEG2 W6 H4 F25:1");
    EXPECT_EQ(header.numPlanes(), 3);
    // Luma is 6 x 4 = 24 bytes and each of the two chroma planes 3 x 2 = 6, so 36 in all.
    EXPECT_EQ(header.frameBytes(), 6u * 4 + 2 * 3u * 2);
    EXPECT_EQ(formatStreamHeader(header), "YUV4MPEG2 W6 H4 F25:1\n");
}

TEST(StreamHeader, FrameGeometryRoundsChromaUp) {
    const StreamHeader h420 = parseStreamHeader("YUV4MPEG2 W7 H5 C420jpeg");
    EXPECT_EQ(h420.planeWidth(1), 4);
    EXPECT_EQ(h420.planeHeight(2), 3);
    EXPECT_EQ(h420.planeOffset(1), 35u);
    EXPECT_EQ(h420.frameBytes(), 35u + 2 * 12u);

    const StreamHeader h422 = parseStreamHeader("YUV4MPEG2 W8 H2 C422p12");
    EXPECT_EQ(h422.planeWidth(1), 4);
    EXPECT_EQ(h422.planeHeight(1), 2);
    // Offsets count bytes, not samples: 16 luma and 8 chroma samples come first, at two bytes
    // each, so plane 2 starts at 48.
    EXPECT_EQ(h422.planeOffset(2), (16u + 8u) * 2);
    EXPECT_EQ(h422.frameBytes(), (16u + 8u + 8u) * 2);

    const StreamHeader mono = parseStreamHeader("YUV4MPEG2 W8 H2 Cmono16");
    EXPECT_EQ(mono.numPlanes(), 1);
    EXPECT_EQ(mono.frameBytes(), 32u);
}

TEST(StreamHeader, ToleratesRepeatedSpaces) {
    const StreamHeader header = parseStreamHeader("YUV4MPEG2  W4 H2  C444 ");
    EXPECT_EQ(formatStreamHeader(header), "YUV4MPEG2 W4 H2 C444\n");
}

TEST(StreamHeader, RejectsBadFieldsNamingThem) {
    struct Case {
        const char* line;
        const char* expected;  // part of the message
    };
    // A closing quote in the expected text pins the whole field, not just its start. W65537 fails
    // as a field, whereas W65536 H65536 passes the field checks and fails on picture size.
    const Case cases[] = {
        {"YUV4MPEG2 H4", "header field 'W' (width) is missing"},
        {"YUV4MPEG2 W4", "header field 'H' (height) is missing"},
        {"YUV4MPEG2 W0 H4", "header field 'W0'"},
        {"YUV4MPEG2 W-4 H4", "header field 'W-4'"},
        {"YUV4MPEG2 W+4 H4", "header field 'W+4'"},
        {"YUV4MPEG2 W4x H4", "header field 'W4x'"},
        {"YUV4MPEG2 W H4", "header field 'W'"},
        {"YUV4MPEG2 W65537 H4", "header field 'W65537'"},
        {"YUV4MPEG2 W99999999999999999999999 H4", "header field 'W9999"},
        {"YUV4MPEG2 W4 H2 H2", "header field 'H2': the field appears twice"},
        {"YUV4MPEG2 W4 H2 F25", "header field 'F25'"},
        {"YUV4MPEG2 W4 H2 F25:0", "header field 'F25:0'"},
        {"YUV4MPEG2 W4 H2 F:1", "header field 'F:1'"},
        {"YUV4MPEG2 W4 H2 F25:1:1", "header field 'F25:1:1'"},
        {"YUV4MPEG2 W4 H2 A1", "header field 'A1'"},
        {"YUV4MPEG2 W4 H2 A0:1", "header field 'A0:1'"},
        {"YUV4MPEG2 W4 H2 Ix", "header field 'Ix'"},
        {"YUV4MPEG2 W4 H2 Ipp", "header field 'Ipp'"},
        {"YUV4MPEG2 W4 H2 C411", "header field 'C411': unsupported colour space"},
        {"YUV4MPEG2 W4 H2 C420 C444", "header field 'C444': the field appears twice"},
        {"YUV4MPEG2 W4 H2 Q7", "header field 'Q7': unknown field"},
        {"YUV4MPEG2 W4 H2 \x01", "header field '\\x01': unknown field"},
        {"YUV4MPEG2 W65536 H65536", "the picture exceeds"},
        {"YUV4MPEG1 W4 H2", "not a YUV4MPEG2 stream"},
        {"YUV4MPEG2W4 H2", "not a YUV4MPEG2 stream"},
        {"\x89PNG", "not a YUV4MPEG2 stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NE(errorOf(c.line).find(c.expected), std::string::npos) << errorOf(c.line);
    }
}

// A ratio of 0:0 is accepted, though F25:0 and A0:1, with a single zero, are rejected above.
TEST(StreamHeader, AcceptsUnknownRatesAndEveryInterlacing) {
    for (const char* field : {"F0:0", "A0:0", "Ip", "It", "Ib", "Im", "I?", "X", "Xanything=at:all"}) {
        SCOPED_TRACE(field);
        EXPECT_NO_THROW(parseStreamHeader(std::string("YUV4MPEG2 W4 H2 ") + field));
    }
    // X fields may repeat; the largest picture allowed passes.
    EXPECT_NO_THROW(parseStreamHeader("YUV4MPEG2 W4 H2 Xa Xa"));
    EXPECT_NO_THROW(parseStreamHeader("YUV4MPEG2 W16384 H16384"));
}

}  // namespace
}  // namespace lisselmark::y4m
