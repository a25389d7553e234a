/*
 * Compares the fast regression fit with the dense reference on randomly filled windows, one test
 * instance per diameter. Each block and pattern pair gets one fill, a snapshot of both buffers,
 * the fast fit, a check that the buffers are unchanged, and then the reference fit on the same
 * data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dense_regression_fit.h"
#include "fit_window.h"
#include "weight_patterns.h"

namespace lisselmark::test {
namespace {

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    // Comparing bytes lets a NaN match its own copy and tells -0.0 from 0.0, which == would not
    // do. The length comes from a, so b must be at least as long.
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class FitMatchesDenseReference : public ::testing::TestWithParam<int32_t> {};

// On every clipped block shape, with every weight pattern, the fast fit gives
// the very integer the dense products give, and leaves both buffers as they
// were (inside and outside the block).
TEST_P(FitMatchesDenseReference, OnEveryBlockShapeAndWeightPattern) {
    const int32_t d = GetParam();
    const int32_t peaks[] = {255, 1023, 65535};
    // Seeding by diameter makes each instance's data independent of which other instances run.
    Rng rng(1000 + d);
    long nonZero = 0;
    long calls = 0;
    for (const Block& block : allClippedBlocks(d)) {
        for (const WeightPattern& pattern : weightPatterns()) {
            // Peak, value kind, row and column are drawn once per pair instead of looping over all
            // combinations.
            const int32_t peak = peaks[pick(rng, 0, 2)];
            const int valueKind = pick(rng, 0, 2);
            const int32_t row = pick(rng, 0, block.validRows - 1);
            const int32_t col = pick(rng, 0, block.validCols - 1);
            FitWindow w(d, block);
            for (int32_t i = 0; i < block.validRows; ++i)
                for (int32_t j = 0; j < block.validCols; ++j) {
                    w.value(i, j) = sampleValue(rng, valueKind, peak, i, j);
                    w.weight(i, j) = pattern.weight(rng, i, j, row, col);
                }
            const std::vector<double> valuesBefore = w.values;
            const std::vector<double> weightsBefore = w.weights;

            const int32_t fast = w.fit(peak);
            // Checked before the reference runs, since it reads these same buffers and would
            // otherwise be given altered input.
            ASSERT_TRUE(sameBits(w.values, valuesBefore) && sameBits(w.weights, weightsBefore))
                << "d " << d << ", " << block << ", " << pattern.name;
            const int32_t dense =
                reference::denseRegressionFit(w.values.data(), w.weights.data(), block.validCols, block.validRows,
                                              block.firstCol, block.firstRow, d / 2, d, peak);
            ASSERT_EQ(fast, dense) << "d " << d << ", " << block << ", weights " << pattern.name << ", values kind "
                                   << valueKind << ", peak " << peak;
            ++calls;
            // Zero is a legitimate result, for instance with the all-zero weights, so zeros are
            // counted rather than rejected one by one.
            if (fast != 0) ++nonZero;
        }
    }
    // The comparison would be empty if nearly everything came out as 0.
    EXPECT_GT(nonZero, calls / 2);
}

INSTANTIATE_TEST_SUITE_P(Diameters, FitMatchesDenseReference, ::testing::Values(3, 5, 7, 9, 11),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "d" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace lisselmark::test
