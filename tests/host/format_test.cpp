// Formats: one object per distinct format, the same through both faces.
#include <gtest/gtest.h>

#include "api3/api3_support.h"
#include "lisselmark/host/host.h"

namespace {

namespace lh = lisselmark::host;

// Checks that a core hands out one object per distinct format, that the API 3 face maps it to one
// VSFormat, and that impossible formats are refused. Identity is tested by comparing addresses,
// which lets other code compare formats by pointer as long as they come from the same core. The
// second half is a table of parameter sets, each run with a fresh core and expecting either the
// derived plane and byte counts or a HostError.
TEST(Formats, EqualFormatsAreOneObject) {
    lh::Core core;
    const lh::Format &a = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 10, 1, 1);
    const lh::Format &b = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 10, 1, 1);
    EXPECT_EQ(&a, &b);
    // Only the vertical subsampling differs here, and only the bit depth in the next check, so
    // each field must take part in telling formats apart.
    EXPECT_NE(&a, &core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 10, 1, 0));
    EXPECT_NE(&a, &core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 12, 1, 1));
    EXPECT_EQ(a.numPlanes, 3);
    // Sample sizes are whole bytes, so 10 bits round up to 2.
    EXPECT_EQ(a.bytesPerSample, 2);
    EXPECT_EQ(a.name, "YUV420P10");

    const VSAPI *api = lh::api3::table();
    // The face receives the core as an opaque pointer, which is the address of its state.
    VSCore *vsCore = reinterpret_cast<VSCore *>(&core.state());
    const VSFormat *v1 = api->registerFormat(cmYUV, stInteger, 10, 1, 1, vsCore);
    const VSFormat *v2 = api->registerFormat(cmYUV, stInteger, 10, 1, 1, vsCore);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1, v2);
    EXPECT_EQ(v1->numPlanes, 3);
    EXPECT_EQ(v1->bitsPerSample, 10);
    EXPECT_EQ(v1->subSamplingW, 1);
    EXPECT_EQ(v1->colorFamily, static_cast<int>(cmYUV));  // both faces name an enum VSColorFamily
    // Converting the host's own object leads to the same VSFormat as registering by fields, so
    // both routes share one entry.
    EXPECT_EQ(lh::api3::toVS(core.state(), &a), v1);

    lh::Core other;
    // Formats belong to their core. Both cores are alive here, so equal fields still give two
    // addresses, and pointers from different cores must not be compared.
    EXPECT_NE(&other.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 10, 1, 1), &a);
}

// One row of the table below. The fields planes and bytes are read only for valid rows; refused
// rows fill them with 0.
struct FormatCase {
    lh::ColorFamily family;
    lh::SampleType type;
    int bits, ssW, ssH;
    bool valid;
    int planes, bytes;
};

class FormatValidity : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValidity, AcceptsOrRefuses) {
    const FormatCase &c = GetParam();
    lh::Core core;
    if (!c.valid) {
        EXPECT_THROW(core.format(c.family, c.type, c.bits, c.ssW, c.ssH), lh::HostError);
        // Without this return the same call would be made again below, and its exception would
        // fail the test.
        return;
    }
    const lh::Format &f = core.format(c.family, c.type, c.bits, c.ssW, c.ssH);
    EXPECT_EQ(f.numPlanes, c.planes);
    EXPECT_EQ(f.bytesPerSample, c.bytes);
}

// The rows sit close to the limits. Integer depths 8 and 32 pass while 7 and 33 do not, and float
// is refused at 8 bits. Bytes grow with depth from 1 at 8 bits to 2 at 9, 12 and 16 and 4 at 32.
// Subsampling is accepted for YUV but refused for Gray and RGB, and a shift of 5 is too much even
// for YUV.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatValidity,
    ::testing::Values(FormatCase{lh::ColorFamily::Gray, lh::SampleType::Integer, 8, 0, 0, true, 1, 1},
                      FormatCase{lh::ColorFamily::Gray, lh::SampleType::Integer, 16, 0, 0, true, 1, 2},
                      FormatCase{lh::ColorFamily::Gray, lh::SampleType::Integer, 32, 0, 0, true, 1, 4},
                      FormatCase{lh::ColorFamily::RGB, lh::SampleType::Integer, 12, 0, 0, true, 3, 2},
                      FormatCase{lh::ColorFamily::YUV, lh::SampleType::Float, 32, 1, 1, true, 3, 4},
                      FormatCase{lh::ColorFamily::YUV, lh::SampleType::Float, 16, 0, 0, true, 3, 2},
                      FormatCase{lh::ColorFamily::YUV, lh::SampleType::Integer, 9, 2, 0, true, 3, 2},
                      FormatCase{lh::ColorFamily::Gray, lh::SampleType::Integer, 7, 0, 0, false, 0, 0},
                      FormatCase{lh::ColorFamily::Gray, lh::SampleType::Integer, 33, 0, 0, false, 0, 0},
                      FormatCase{lh::ColorFamily::Gray, lh::SampleType::Float, 8, 0, 0, false, 0, 0},
                      FormatCase{lh::ColorFamily::Gray, lh::SampleType::Integer, 8, 1, 1, false, 0, 0},
                      FormatCase{lh::ColorFamily::RGB, lh::SampleType::Integer, 8, 1, 0, false, 0, 0},
                      FormatCase{lh::ColorFamily::YUV, lh::SampleType::Integer, 8, 5, 0, false, 0, 0}));

}  // namespace
