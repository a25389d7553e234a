#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "weights/kernels.h"
#include "weights/weight_tables.h"

namespace lisselmark {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;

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

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each kernel at 0, inside, at and beyond its cut-off, and with deviation 0.
INSTANTIATE_TEST_SUITE_P(
    AllKernels, KernelValues,
    ::testing::Values(
        KernelCase{0, 0.0, 2.0, 0.0}, KernelCase{0, 1.0, 2.0, std::sin((1.0 * kPi) / 2.0) * 2.0 / kPi},
        KernelCase{0, 2.0, 2.0, std::sin(kPi) * 2.0 / kPi}, KernelCase{0, 2.5, 2.0, 0.0},
        KernelCase{1, 0.0, 2.0, 1.0}, KernelCase{1, 2.0, 2.0, 1.0 / std::sqrt(2.0)},
        KernelCase{1, 50.0, 2.0, 1.0 / std::sqrt(626.0)},
        KernelCase{2, 0.0, 1.4, 1.0}, KernelCase{2, 3.0, 7.0, std::exp(-9.0 / 98.0)},
        KernelCase{3, 0.0, 2.0, 0.5}, KernelCase{3, 2.0, 2.0, 0.5}, KernelCase{3, 4.0, 2.0, 0.25},
        KernelCase{4, 0.0, 2.0, 0.25}, KernelCase{4, 3.0, 2.0, 2.0 / 17.0},
        KernelCase{5, 0.0, 2.0, 0.5}, KernelCase{5, 1.0, 2.0, 0.5 * 0.75 * 0.75}, KernelCase{5, 2.0, 2.0, 0.0},
        KernelCase{5, 2.5, 2.0, 0.0},
        KernelCase{6, 0.0, 4.0, 1.0}, KernelCase{6, 1.0, 4.0, 0.75}, KernelCase{6, 4.0, 4.0, 0.0},
        KernelCase{6, 5.0, 4.0, 0.0},
        KernelCase{7, 0.0, 2.0, 1.0}, KernelCase{7, 2.0, 2.0, std::cos((2.0 * kPi) / 4.0)},
        KernelCase{7, 3.0, 2.0, 0.0},
        KernelCase{8, 0.0, 2.0, 0.5}, KernelCase{8, 2.0, 2.0, 0.5}, KernelCase{8, 2.000001, 2.0, 0.0},
        KernelCase{9, 0.0, 2.0, 1.0}, KernelCase{9, 0.5, 2.0, 2.0}, KernelCase{9, 2.0, 2.0, 0.5},
        KernelCase{9, 3.0, 2.0, 0.0},
        KernelCase{10, 0.0, 2.0, 0.0}, KernelCase{-1, 0.0, 2.0, 0.0},
        // Deviation 0: NaN, infinity or 1 at x = 0; 0 beyond except 1/x and 2/x^2.
        KernelCase{0, 0.0, 0.0, kNaN}, KernelCase{1, 0.0, 0.0, kNaN}, KernelCase{2, 0.0, 0.0, kNaN},
        KernelCase{3, 0.0, 0.0, kInf}, KernelCase{4, 0.0, 0.0, kInf}, KernelCase{5, 0.0, 0.0, kNaN},
        KernelCase{6, 0.0, 0.0, kNaN}, KernelCase{7, 0.0, 0.0, kNaN}, KernelCase{8, 0.0, 0.0, kInf},
        KernelCase{9, 0.0, 0.0, 1.0}, KernelCase{1, 2.0, 0.0, 0.0}, KernelCase{2, 2.0, 0.0, 0.0},
        KernelCase{3, 2.0, 0.0, 0.5}, KernelCase{4, 2.0, 0.0, 0.5}, KernelCase{8, 2.0, 0.0, 0.0}));

TEST(KernelValue, KernelFourUsesOneFusedMultiplyAdd) {
    // The denominator g * (g + g) + x * x is rounded once; for some inputs the
    // unfused form differs in the last bit.
    int differences = 0;
    for (int t = 1; t < 2000; ++t) {
        const double x = t / 7.0;
        const double g = 1.3;
        const double fused = 2.0 / std::fma(g, g + g, x * x);
        EXPECT_EQ(kernelValue(4, x, g), fused);
        volatile double product = g * (g + g);
        if (2.0 / (product + x * x) != fused) ++differences;
    }
    EXPECT_GT(differences, 0);
}

TEST(SpatialTable, WorkedGaussianExample) {
    const AlignedTable s = buildSpatialTable(2, 3, 1.4, 1.0);
    const double corner = std::exp((-std::sqrt(2.0) * std::sqrt(2.0)) / (1.4 * 2.8));
    const double edge = std::exp(-1.0 / (1.4 * 2.8));
    const double expected[9] = {corner, edge, corner, edge, 1.0, edge, corner, edge, corner};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(s[k], expected[k]) << k;
    EXPECT_NEAR(s[0], 0.6004, 5e-5);
    EXPECT_NEAR(s[1], 0.7748, 5e-5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.get()) % 16, 0u);
}

TEST(SpatialTable, CentreFactor) {
    EXPECT_EQ(buildSpatialTable(2, 5, 1.4, 0.0)[12], 0.0);
    EXPECT_EQ(buildSpatialTable(2, 5, 1.4, 2.0)[12], 2.0);
    EXPECT_EQ(buildSpatialTable(0, 5, 1.4, 3.0)[12], 0.0);  // kernel 0 vanishes at the centre
    EXPECT_TRUE(std::isnan(buildSpatialTable(3, 3, 0.0, 0.0)[4]));  // 0 times infinity
}

TEST(DiffTable, PlainAndHalfStep) {
    EXPECT_EQ(diffTableSize(255, false), 511u);
    EXPECT_EQ(diffTableSize(255, true), 1021u);
    EXPECT_EQ(diffTableSize(65535, false), 131071u);
    EXPECT_EQ(diffTableSize(65535, true), 262141u);
    EXPECT_EQ(diffTableCentre(255, true), 510u);

    const AlignedTable plain = buildDiffTable(2, 255, false, 7.0);
    for (int t = 0; t <= 255; ++t) {
        const double expected = std::exp((-double(t) * t) / (7.0 * 14.0));
        EXPECT_EQ(plain[255 + t], expected) << t;
        EXPECT_EQ(plain[255 - t], expected) << t;
    }

    const AlignedTable half = buildDiffTable(6, 1023, true, 40.0);
    EXPECT_EQ(half[2046], 1.0);
    EXPECT_EQ(half[2047], kernelValue(6, 0.5, 40.0));
    EXPECT_EQ(half[2045], kernelValue(6, 0.5, 40.0));
    EXPECT_EQ(half[0], kernelValue(6, 1023.0, 40.0));
    EXPECT_EQ(half[4092], kernelValue(6, 1023.0, 40.0));
}

TEST(DiffTable, DeviationZeroAtCentre) {
    const AlignedTable t = buildDiffTable(8, 255, false, 0.0);
    EXPECT_EQ(t[255], kInf);
    EXPECT_EQ(t[254], 0.0);
    EXPECT_EQ(t[256], 0.0);
}

}  // namespace
}  // namespace lisselmark
