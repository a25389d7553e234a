/*
 * Checks how the colour space tag of a stream header is turned into bit depth, chroma subsampling
 * and plane count. Accepted tags are compared field by field with a table, and refused ones must
 * raise a Y4mError that quotes the field. The layout used when a header has no tag is checked
 * separately.
 */
#include "y4m/colour_space.h"
#include "y4m/y4m_error.h"

#include <gtest/gtest.h>

namespace lisselmark::y4m {
namespace {

// One accepted tag, without the leading C of the header field. Subsampling is given as a shift: 1
// halves the dimension and 0 keeps it, so 4:2:2 is 1 and 0.
struct Expected {
    const char* tag;
    int bits;
    int subSamplingW;
    int subSamplingH;
    int planes;
};

TEST(ColourSpace, ParsesEverySupportedTag) {
    const Expected cases[] = {
        {"mono", 8, 0, 0, 1},    {"mono9", 9, 0, 0, 1},   {"mono10", 10, 0, 0, 1},  {"mono16", 16, 0, 0, 1},
        {"420", 8, 1, 1, 3},     {"420jpeg", 8, 1, 1, 3}, {"420paldv", 8, 1, 1, 3}, {"420mpeg2", 8, 1, 1, 3},
        {"420p9", 9, 1, 1, 3},   {"420p10", 10, 1, 1, 3}, {"420p16", 16, 1, 1, 3},  {"422", 8, 1, 0, 3},
        {"422p12", 12, 1, 0, 3}, {"444", 8, 0, 0, 3},     {"444p14", 14, 0, 0, 3},  {"444p16", 16, 0, 0, 3},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.tag);
        const ColourSpace cs = parseColourSpace(e.tag);
        // The tag is kept as written, so 420jpeg and 420paldv stay distinct although their layouts
        // are equal.
        EXPECT_EQ(cs.tag, e.tag);
        EXPECT_EQ(cs.bitsPerSample, e.bits);
        EXPECT_EQ(cs.subSamplingW, e.subSamplingW);
        EXPECT_EQ(cs.subSamplingH, e.subSamplingH);
        EXPECT_EQ(cs.numPlanes, e.planes);
        // Anything above 8 bits takes two bytes, so 9 bits already do. The largest 10-bit sample
        // is 1023.
        EXPECT_EQ(cs.bytesPerSample(), e.bits > 8 ? 2 : 1);
        EXPECT_EQ(cs.maxSample(), (1 << e.bits) - 1);
    }
}

TEST(ColourSpace, RejectsOthersNamingTheField) {
    // Mostly near misses: 8 bits spelled out, 17 bits, leading zeros, a missing depth or trailing
    // characters.
    const char* rejected[] = {"411",  "444alpha", "420p8", "420p17",   "420p010", "mono8",   "mono17", "mono016",
                              "422p", "444p",     "",      "420jpegx", "4:2:0",   "yuv420p", "420p1a", "monop10"};
    for (const char* tag : rejected) {
        SCOPED_TRACE(tag);
        try {
            parseColourSpace(tag);
            ADD_FAILURE() << "accepted";
        } catch (const Y4mError& e) {
            EXPECT_NE(std::string(e.what()).find("header field 'C" + std::string(tag) + "'"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("unsupported colour space"), std::string::npos);
        }
    }
}

TEST(ColourSpace, DefaultIsEightBit420WithoutTag) {
    const ColourSpace cs = defaultColourSpace();
    EXPECT_TRUE(cs.tag.empty());
    EXPECT_EQ(cs.bitsPerSample, 8);
    EXPECT_EQ(cs.subSamplingW, 1);
    EXPECT_EQ(cs.subSamplingH, 1);
    EXPECT_EQ(cs.numPlanes, 3);
}

}  // namespace
}  // namespace lisselmark::y4m
