#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/fused_multiply_add.h"
#include "weights/kernels.h"
#include "weights/rounded_math.h"
#include "weights/weight_tables.h"

namespace lisselmark {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Expected values are literals computed once outside this code, each to the
// bit: the basic operations and square roots are correctly rounded
// everywhere, and so are the kernels' exp, sin and cos (those behind them
// come from a 60-digit evaluation at the double argument, rounded to
// nearest).
struct KernelCase {
    int kernel;
    double x;
    double g;
    double expected;  // NaN means "expect NaN"
};

class KernelValues : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelValues, MatchesDefinition) {
    const KernelCase& c = GetParam();
    const double v = kernelValue(c.kernel, c.x, c.g);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(v)) << v;
    } else {
        EXPECT_EQ(v, c.expected);
    }
}

// Each kernel at 0, inside, at and beyond its cut-off, and with deviation 0.
INSTANTIATE_TEST_SUITE_P(
    AllKernels, KernelValues,
    ::testing::Values(
        // 2 / pi; at x = g the sine of the double nearest pi is 1.2246467991473532e-16.
        KernelCase{0, 0.0, 2.0, 0.0}, KernelCase{0, 1.0, 2.0, 0.6366197723675814},
        KernelCase{0, 2.0, 2.0, 7.796343665038751e-17}, KernelCase{0, 2.5, 2.0, 0.0},
        // 1 / sqrt(2) as 1 / 1.4142135623730951, one below the double nearest 2^-0.5.
        KernelCase{1, 0.0, 2.0, 1.0}, KernelCase{1, 2.0, 2.0, 0.7071067811865475},
        KernelCase{1, 50.0, 2.0, 0.039968038348871575},                             // 1 / sqrt(626)
        KernelCase{2, 0.0, 1.4, 1.0}, KernelCase{2, 3.0, 7.0, 0.9122540768285452},  // exp(-9 / 98)
        KernelCase{3, 0.0, 2.0, 0.5}, KernelCase{3, 2.0, 2.0, 0.5}, KernelCase{3, 4.0, 2.0, 0.25},
        KernelCase{4, 0.0, 2.0, 0.25}, KernelCase{4, 3.0, 2.0, 0.11764705882352941},  // 2 / 17
        KernelCase{5, 0.0, 2.0, 0.5}, KernelCase{5, 1.0, 2.0, 0.28125}, KernelCase{5, 2.0, 2.0, 0.0},
        KernelCase{5, 2.5, 2.0, 0.0}, KernelCase{6, 0.0, 4.0, 1.0}, KernelCase{6, 1.0, 4.0, 0.75},
        KernelCase{6, 4.0, 4.0, 0.0}, KernelCase{6, 5.0, 4.0, 0.0},
        // cos of the double nearest pi / 2.
        KernelCase{7, 0.0, 2.0, 1.0}, KernelCase{7, 2.0, 2.0, 6.123233995736766e-17}, KernelCase{7, 3.0, 2.0, 0.0},
        KernelCase{8, 0.0, 2.0, 0.5}, KernelCase{8, 2.0, 2.0, 0.5}, KernelCase{8, 2.000001, 2.0, 0.0},
        KernelCase{9, 0.0, 2.0, 1.0}, KernelCase{9, 0.5, 2.0, 2.0}, KernelCase{9, 2.0, 2.0, 0.5},
        KernelCase{9, 3.0, 2.0, 0.0}, KernelCase{10, 0.0, 2.0, 0.0}, KernelCase{-1, 0.0, 2.0, 0.0},
        // Deviation 0: NaN, infinity or 1 at x = 0; 0 beyond except 1/x and 2/x^2.
        KernelCase{0, 0.0, 0.0, kNaN}, KernelCase{1, 0.0, 0.0, kNaN}, KernelCase{2, 0.0, 0.0, kNaN},
        KernelCase{3, 0.0, 0.0, kInf}, KernelCase{4, 0.0, 0.0, kInf}, KernelCase{5, 0.0, 0.0, kNaN},
        KernelCase{6, 0.0, 0.0, kNaN}, KernelCase{7, 0.0, 0.0, kNaN}, KernelCase{8, 0.0, 0.0, kInf},
        KernelCase{9, 0.0, 0.0, 1.0}, KernelCase{1, 2.0, 0.0, 0.0}, KernelCase{2, 2.0, 0.0, 0.0},
        KernelCase{3, 2.0, 0.0, 0.5}, KernelCase{4, 2.0, 0.0, 0.5}, KernelCase{8, 2.0, 0.0, 0.0}));

// Kernels 2 and 7 end in one call of exp or cos, so each value is that call
// on an argument formed in the stated order; the arguments are the doubles
// that order gives, worked out once outside this code.
TEST(KernelValue, GaussianAndCosineArgumentsRoundAsStated) {
    EXPECT_EQ(kernelValue(2, 3.0, 7.0), roundedExp(-0.09183673469387756));  // (-9) / (7 * 14)
    // (-sqrt(2) * sqrt(2)) / (1.4 * 2.8): the worked example's corner.
    EXPECT_EQ(kernelValue(2, std::sqrt(2.0), 1.4), roundedExp(-0.5102040816326533));
    EXPECT_EQ(kernelValue(2, 1.0, 1.4), roundedExp(-0.2551020408163266));
    EXPECT_EQ(kernelValue(7, 2.0, 2.0), roundedCos(1.5707963267948966));  // (2 * pi) / (2 + 2)
    EXPECT_EQ(kernelValue(7, 1.0, 3.0), roundedCos(0.5235987755982988));  // (1 * pi) / (3 + 3)
}

TEST(KernelValue, KernelFourUsesOneFusedMultiplyAdd) {
    // The denominator g * (g + g) + x * x is rounded once; for some inputs the
    // unfused form differs in the last bit.
    int differences = 0;
    for (int t = 1; t < 2000; ++t) {
        const double x = t / 7.0;
        const double g = 1.3;
        const double fused = 2.0 / fusedMultiplyAdd(g, g + g, x * x);
        EXPECT_EQ(kernelValue(4, x, g), fused);
        volatile double product = g * (g + g);
        if (2.0 / (product + x * x) != fused) ++differences;
    }
    EXPECT_GT(differences, 0);
}

TEST(SpatialTable, WorkedGaussianExample) {
    // kerns 2, sdev 1.4, d = 3: rows 0.6004, 0.7748, 0.6004 / 0.7748, cs, 0.7748 / ...
    // The corner is exp(-0.5102040816326533): sqrt(2) squared is 2.0000000000000004.
    const AlignedTable s = buildSpatialTable(2, 3, 1.4, 1.0);
    const double corner = 0.6003730411984043;
    const double edge = 0.7748374288832492;  // exp(-1 / 3.92)
    const double expected[9] = {corner, edge, corner, edge, 1.0, edge, corner, edge, corner};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(s[k], expected[k]) << k;
        EXPECT_NEAR(s[k], k == 4 ? 1.0 : k % 2 == 0 ? 0.6004 : 0.7748, 5e-5) << k;
    }
    EXPECT_EQ(s[0], s[8]);  // mirrored entries are one evaluation
    EXPECT_EQ(s[1], s[3]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.get()) % 16, 0u);
}

TEST(SpatialTable, EntriesByDistanceFromTheCentre) {
    // The triangle kernel (1 - x / 3) over d = 5 has an exact value for each
    // distance: sqrt(8), sqrt(5), 2, sqrt(2), 1 and 0.
    const AlignedTable s = buildSpatialTable(6, 5, 3.0, 1.0);
    const double a = 0.05719095841793653, b = 0.2546440075000701, c = 0.33333333333333337;
    const double e = 0.5285954792089682, f = 0.6666666666666667;
    const double expected[25] = {a, b, c, b, a,  //
                                 b, e, f, e, b,  //
                                 c, f, 1, f, c,  //
                                 b, e, f, e, b,  //
                                 a, b, c, b, a};
    for (int k = 0; k < 25; ++k) EXPECT_EQ(s[k], expected[k]) << "row " << k / 5 << " column " << k % 5;
}

TEST(SpatialTable, CentreFactor) {
    EXPECT_EQ(buildSpatialTable(2, 5, 1.4, 0.0)[12], 0.0);
    EXPECT_EQ(buildSpatialTable(2, 5, 1.4, 2.0)[12], 2.0);
    EXPECT_EQ(buildSpatialTable(0, 5, 1.4, 3.0)[12], 0.0);          // kernel 0 vanishes at the centre
    EXPECT_TRUE(std::isnan(buildSpatialTable(3, 3, 0.0, 0.0)[4]));  // 0 times infinity
}

TEST(DiffTable, PlainAndHalfStep) {
    EXPECT_EQ(diffTableSize(255, false), 511u);
    EXPECT_EQ(diffTableSize(255, true), 1021u);
    EXPECT_EQ(diffTableSize(65535, false), 131071u);
    EXPECT_EQ(diffTableSize(65535, true), 262141u);
    EXPECT_EQ(diffTableCentre(255, true), 510u);

    // 8-bit, kerni 2, idev 7: entry 255 + t and 255 - t hold exp(-t^2 / 98).
    const AlignedTable plain = buildDiffTable(2, 255, false, 7.0);
    struct Entry {
        int t;
        double value;     // exp(-t^2 / 98)
        double argument;  // (-t * t) / (7 * 14) as the table forms it
    };
    for (const Entry& e :
         {Entry{0, 1.0, -0.0}, Entry{1, 0.9898478033787338, -0.01020408163265306}, Entry{7, 0.6065306597126334, -0.5},
          Entry{20, 0.01687988414878991, -4.081632653061225}, Entry{100, 4.8332197389761457e-45, -102.04081632653062},
          Entry{255, 6.866700484303739e-289, -663.5204081632653}}) {
        EXPECT_EQ(plain[255 + e.t], e.value) << e.t;
        EXPECT_EQ(plain[255 + e.t], roundedExp(e.argument)) << e.t;
    }
    for (int t = 1; t <= 255; ++t) {
        EXPECT_EQ(plain[255 + t], plain[255 - t]) << t;
        EXPECT_LT(plain[255 + t], plain[255 + t - 1]) << t;
    }

    // Half steps, with the triangle kernel (exact values) and idev 2000 at 10
    // bits: the entries next to the centre hold the kernel at 0.5, the ends
    // at peak; with idev 40 the ends lie beyond the cut-off.
    const AlignedTable half = buildDiffTable(6, 1023, true, 2000.0);
    EXPECT_EQ(half[2046], 1.0);
    EXPECT_EQ(half[2047], 0.99975);
    EXPECT_EQ(half[2045], 0.99975);
    EXPECT_EQ(half[2048], 0.9995);
    EXPECT_EQ(half[0], 0.48850000000000005);
    EXPECT_EQ(half[4092], 0.48850000000000005);
    const AlignedTable cut = buildDiffTable(6, 1023, true, 40.0);
    EXPECT_EQ(cut[2047], 0.9875);
    EXPECT_EQ(cut[2046 + 80], 0.0);                   // x = g = 40
    EXPECT_EQ(cut[2046 + 79], 0.012499999999999956);  // 1 - 39.5 / 40, the quotient rounded up
    EXPECT_EQ(cut[0], 0.0);
}

TEST(DiffTable, DeviationZeroAtCentre) {
    const AlignedTable t = buildDiffTable(8, 255, false, 0.0);
    EXPECT_EQ(t[255], kInf);
    EXPECT_EQ(t[254], 0.0);
    EXPECT_EQ(t[256], 0.0);
}

}  // namespace
}  // namespace lisselmark
