// The correctly rounded exp, sin and cos on every build, emulated ones
// included: edges and hard cases against literal values, and the argument
// blocks and grid tables against fingerprints of MPFR's values (recorded
// by rounded_math_mpfr_test, which compares every value natively).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "rounded_math_cases.h"
#include "rounded_math_fingerprints.h"
#include "weights/rounded_math_slow.h"

namespace lisselmark::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One argument with its literal result; a NaN in expected switches the check from equal bits to
// any NaN, since a NaN compares unequal even to itself.
struct EdgeCase {
    Function f;
    double x;
    double expected;  // NaN: expect NaN
};

TEST(RoundedMath, EdgesOfTheDomainsAndShortcuts) {
    const EdgeCase cases[] = {
        {Function::Exp, 0.0, 1.0},
        {Function::Exp, -0.0, 1.0},
        {Function::Exp, -0x1p-1074, 1.0},
        {Function::Exp, -kInf, 0.0},
        {Function::Exp, -1000.0, 0.0},
        {Function::Exp, -708.0, 0x1.7c8ab2288c9abp-1022},                 // the fast path's last argument
        {Function::Exp, -0x1.62e42fefa39efp+9, 0x0.400000000001bp-1022},  // ln 2^-1024: subnormal
        {Function::Exp, -1.0, 0x1.78b56362cef38p-2},
        {Function::Exp, 0x1p-1074, kNaN},
        {Function::Exp, 1.0, kNaN},
        {Function::Exp, kInf, kNaN},
        {Function::Exp, kNaN, kNaN},
        {Function::Sin, 0.0, 0.0},
        {Function::Sin, 0x1p-1074, 0x1p-1074},
        {Function::Sin, 0x1.fffffffffffffp-27, 0x1.fffffffffffffp-27},
        {Function::Sin, 0x1p-26, 0x1p-26},
        {Function::Sin, kHalfPi, 1.0},
        {Function::Sin, 3.15, -0x1.137d1a3ee270dp-7},
        {Function::Sin, 0x1.9333333333334p+1, kNaN},  // the double above 3.15
        {Function::Sin, -0x1p-1074, kNaN},
        {Function::Sin, kNaN, kNaN},
        {Function::Cos, 0.0, 1.0},
        {Function::Cos, -0.0, 1.0},
        {Function::Cos, 0x1.fffffffffffffp-28, 1.0},
        {Function::Cos, 1.0, 0x1.14a280fb5068cp-1},
        {Function::Cos, kPi, -1.0},
        {Function::Cos, 3.15, -0x1.fffb5e2294982p-1},
        {Function::Cos, 3.2, kNaN},
        {Function::Cos, -1.0, kNaN},
        {Function::Cos, kInf, kNaN},
    };
    for (const EdgeCase& c : cases) {
        const double v = rounded(c.f, c.x);
        // Other results are compared by their bits, because == would accept -0.0 where +0.0 is
        // expected, as for exp of minus infinity.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(v)) << functionName(c.f) << "(" << std::hexfloat << c.x << ") = " << v;
        else
            EXPECT_EQ(bitsOf(v), bitsOf(c.expected))
                << functionName(c.f) << "(" << std::hexfloat << c.x << ") = " << v << ", not " << c.expected;
    }
}

TEST(RoundedMath, HardCases) {
    for (const HardCase& c : kHardCases) {
        const double v = rounded(c.f, c.x);
        EXPECT_EQ(bitsOf(v), bitsOf(c.expected)) << functionName(c.f) << "(" << std::hexfloat << c.x << ") = " << v
                                                 << ", not " << c.expected << " (" << c.source << ")";
    }
}

// The slow path alone, at both of its precisions, where the fast path hands
// it little: decided, and right.
std::array<rounded_math::SlowResult, 2> slowPaths(Function f, double x) {
    using namespace rounded_math;
    // The template argument selects the precision, 4 before 8; a function that is neither Exp nor
    // Sin is evaluated as Cos.
    if (f == Function::Exp) return {slowExpAt<4>(x), slowExpAt<8>(x)};
    if (f == Function::Sin) return {slowSinAt<4>(x), slowSinAt<8>(x)};
    return {slowCosAt<4>(x), slowCosAt<8>(x)};
}

TEST(RoundedMath, SlowPathOnTheHardCases) {
    for (const HardCase& c : kHardCases) {
        // Leaves out arguments whose result follows without a series: exp rounds to 0 below about
        // -745.13 and to 1 from -2^-54 up to 0, while below 2^-27 sin x rounds to x and cos x to
        // 1. A NaN argument fails the comparisons and is skipped too.
        const bool inRange = c.f == Function::Exp ? c.x > -745.2 && c.x < -0x1p-54 : c.x >= 0x1p-27 && c.x <= 3.15;
        if (!inRange) continue;
        for (const rounded_math::SlowResult& r : slowPaths(c.f, c.x)) {
            // Checked apart from the value, so that the lower precision has to settle each case
            // itself instead of leaving it to the higher one.
            EXPECT_TRUE(r.decided) << functionName(c.f) << "(" << std::hexfloat << c.x << ")";
            EXPECT_EQ(bitsOf(r.nearest), bitsOf(c.expected)) << functionName(c.f) << "(" << std::hexfloat << c.x << ")";
        }
    }
}

class RandomArguments : public ::testing::TestWithParam<BlockParam> {};

TEST_P(RandomArguments, SameValuesAsMpfr) {
    const BlockParam p = GetParam();
    Fingerprint fingerprint;
    for (double x : argumentBlock(p.f, p.block)) fingerprint.add(rounded(p.f, x));
    // The row is the enumerator's numeric value, so reordering Function would pair blocks with the
    // wrong recorded fingerprints. A mismatch covers the whole block and does not tell which
    // argument differs.
    EXPECT_EQ(fingerprint.value(), kBlockFingerprints[static_cast<int>(p.f)][p.block])
        << std::hex << fingerprint.value();
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomArguments, ::testing::ValuesIn(allBlocks()), blockName);

class GridTables : public ::testing::TestWithParam<int> {};

TEST_P(GridTables, SameValuesAsMpfr) {
    const int kernel = GetParam();
    // The recorded tables are indexed by this position, not by the kernel number itself.
    const int index = gridKernelIndex(kernel);
    for (int d = 0; d < 4; ++d) {
        // Starts afresh for each depth, so one fingerprint covers both d2 settings with every
        // idev, and a failure narrows down to a kernel and a depth.
        Fingerprint fingerprint;
        for (bool d2 : {false, true})
            for (double idev : kGridIdevs)
                for (double v : gridDiffTable(kernel, kGridDepths[d], d2, idev).entries) fingerprint.add(v);
        EXPECT_EQ(fingerprint.value(), kDiffTableFingerprints[index][d])
            << kGridDepths[d] << " bits: " << std::hex << fingerprint.value();
    }
    // Spatial tables do not depend on the bit depth, so one fingerprint per kernel spans all the
    // sdevs.
    Fingerprint spatial;
    for (double sdev : kGridSdevs)
        for (double v : gridSpatialTable(kernel, sdev).entries) spatial.add(v);
    EXPECT_EQ(spatial.value(), kSpatialTableFingerprints[index]) << std::hex << spatial.value();
}

INSTANTIATE_TEST_SUITE_P(Kernels, GridTables, ::testing::ValuesIn(kGridKernels),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique; kernel 7 becomes "kernel7".
                             return "kernel" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace lisselmark::test
