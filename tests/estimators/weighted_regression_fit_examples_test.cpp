#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fit_window.h"

namespace lisselmark::test {
namespace {

constexpr int32_t kPeak8 = 255;

// Values on the plane 10 + 3i + 2j by window position fit back to the plane's
// value at the centre, 20, for any block of a 5 x 5 window and weights that
// keep the system regular.
TEST(WeightedRegressionFit, ExactPlaneGivesItsCentreValueOnEveryBlock) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> weight(0.01, 1.0);
    for (const Block& block : allClippedBlocks(5)) {
        if (block.validRows < 2 || block.validCols < 2) continue;  // the plane is not determined
        FitWindow w(5, block);
        for (int32_t i = 0; i < block.validRows; ++i)
            for (int32_t j = 0; j < block.validCols; ++j) {
                w.value(i, j) = 10.0 + 3.0 * (block.firstRow + i) + 2.0 * (block.firstCol + j);
                w.weight(i, j) = weight(rng);
            }
        EXPECT_EQ(w.fit(kPeak8), 20) << block;
    }
}

// A single weighted row of a 3 x 3 block makes the system singular; the
// pseudo-inverse gives the minimum-norm plane. On the last row that is
// b = (2, 4, 5), whose centre value 11 differs from other exact fits.
TEST(WeightedRegressionFit, SingleWeightedRowTakesTheMinimumNormPlane) {
    struct Case {
        int32_t row;
        int32_t expected;
    };
    for (const Case& c : {Case{2, 11}, Case{1, 15}, Case{0, 15}}) {
        FitWindow w = FitWindow::full(3);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) w.value(i, j) = 99.0;
        for (int32_t j = 0; j < 3; ++j) {
            w.value(c.row, j) = 10.0 + 5.0 * j;
            w.weight(c.row, j) = 1.0;
        }
        EXPECT_EQ(w.fit(kPeak8), c.expected) << "row " << c.row;
    }
}

// The threshold 2^-23 is absolute: uniform weights of 1e-9 on 3 x 3 drop
// every singular value, 1e-7 none of them.
TEST(WeightedRegressionFit, SingularValueThresholdIsAbsolute) {
    struct Case {
        double weight;
        int32_t expected;
    };
    for (const Case& c : {Case{1e-9, 0}, Case{1e-7, 42}}) {
        FitWindow w = FitWindow::full(3);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) {
                w.value(i, j) = 40.0 + 7.0 * i - 5.0 * j;
                w.weight(i, j) = c.weight;
            }
        EXPECT_EQ(w.fit(kPeak8), c.expected) << "weight " << c.weight;
    }
}

// With only the centre weighted, the fit passes through the centre sample,
// wherever the centre sits in the block.
TEST(WeightedRegressionFit, OnlyTheCentreWeightedGivesTheCentreValue) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> sample(0, 255);
    for (int32_t d : {3, 5}) {
        for (const Block& block : allClippedBlocks(d)) {
            FitWindow w(d, block);
            for (int32_t i = 0; i < block.validRows; ++i)
                for (int32_t j = 0; j < block.validCols; ++j) w.value(i, j) = sample(rng);
            w.value(w.centreRow(), w.centreCol()) = 137.0;
            w.weight(w.centreRow(), w.centreCol()) = 0.3;
            EXPECT_EQ(w.fit(kPeak8), 137) << "d " << d << ", " << block;
        }
    }
}

// No weight, or no sample at all, leaves b = 0 and the result 0.
TEST(WeightedRegressionFit, EmptyOrUnweightedBlockGivesZero) {
    for (const Block& block : {Block{1, 1, 0, 0}, Block{1, 0, 0, 3}, Block{0, 1, 3, 0}, Block{0, 0, 3, 3}}) {
        FitWindow w(3, block);
        for (int32_t i = 0; i < block.validRows; ++i)
            for (int32_t j = 0; j < block.validCols; ++j) w.value(i, j) = 200.0;
        EXPECT_EQ(w.fit(kPeak8), 0) << block;
    }
}

// A one-sample block with weight 1 reproduces its value exactly, which
// exposes the rounding and limiting of the fitted value.
TEST(WeightedRegressionFit, RoundsHalfUpAndClampsToTheSampleRange) {
    struct Case {
        double fitted;
        int32_t peak;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {12.5, 255, 13},        {12.499999999999998, 255, 12},
        {0.49, 255, 0},         {-0.5, 255, 0},
        {-3.0, 255, 0},         {254.5, 255, 255},
        {255.7, 255, 255},      {1023.0, 1023, 1023},
        {1024.0, 1023, 1023},   {65534.5, 65535, 65535},
        {1e30, 255, 255},       {-1e30, 255, 0},
        {3e9, 65535, 65535},    {-3e9, 65535, 0},
        {std::nan(""), 255, 0},
    };
    for (const Case& c : cases) {
        FitWindow w(3, {1, 1, 1, 1});
        w.value(0, 0) = c.fitted;
        w.weight(0, 0) = 1.0;
        EXPECT_EQ(w.fit(c.peak), c.expected) << "fitted " << c.fitted << ", peak " << c.peak;
    }
}

// A corner block extrapolates to the centre: a plane that leaves the sample
// range there is clamped, although every weighted sample lies inside it.
TEST(WeightedRegressionFit, ExtrapolatedCentreOutsideTheRangeIsClamped) {
    struct Case {
        double atCentre;
        double slope;
        int32_t expected;
    };
    for (const Case& c : {Case{-50.0, 30.0, 0}, Case{310.0, -30.0, 255}}) {
        FitWindow w(5, {2, 2, 3, 3});  // output sample (0, 0): the centre is the block's corner
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) {
                const double v = c.atCentre + c.slope * (i + j);
                const bool inRange = v >= 0.0 && v <= 255.0;
                w.value(i, j) = inRange ? v : 0.0;
                w.weight(i, j) = inRange ? 1.0 : 0.0;
            }
        EXPECT_EQ(w.fit(kPeak8), c.expected) << "centre value " << c.atCentre;
    }
}

}  // namespace
}  // namespace lisselmark::test
