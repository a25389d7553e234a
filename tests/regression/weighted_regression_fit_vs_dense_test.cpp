/*
 * Compares the fast weighted fit with a dense matrix reference and demands the same integer from
 * both. For each diameter, the test walks the clipped block shapes, fills a FitWindow per weight
 * pattern with random or structured samples, runs the fit, checks that it left the buffers alone,
 * then runs the reference on those buffers. One generator, seeded from the diameter, supplies the
 * random draws, so a case's data depends on the draws made before it.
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

namespace lisselmark::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

using Rng = std::mt19937_64;

// The upper bound is excluded here, whereas pick includes both of its bounds.
double uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }
int32_t pick(Rng& rng, int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

// Fills the block's weights: called with the block position and the block's
// chosen row and column (for the single-row and single-column patterns).
struct WeightPattern {
    const char* name;
    std::function<double(Rng&, int32_t i, int32_t j, int32_t row, int32_t col)> weight;
};

const std::vector<WeightPattern>& weightPatterns() {
    // Built once, on the first call. The extremes are chosen for the arithmetic: two "huge"
    // weights near 1e308 already sum past the largest double, about 1.8e308, while the "denormal"
    // ones reach at most 2^20 * 2^-1074 = 2^-1054, still below the smallest normal 2^-1022.
    static const std::vector<WeightPattern> patterns = {
        {"uniform", [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return uniform(g, 0.0, 1.0); }},
        {"ones", [](Rng&, int32_t, int32_t, int32_t, int32_t) { return 1.0; }},
        {"1e-300 to 1e300",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return std::pow(10.0, uniform(g, -300.0, 300.0)); }},
        {"huge", [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return uniform(g, 1e306, 1e308); }},
        {"near the threshold",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return uniform(g, 1e-9, 1e-7); }},
        {"bilateral",
         [](Rng& g, int32_t i, int32_t j, int32_t row, int32_t col) {
             // Distance from the chosen cell, not from the window's centre: a direct neighbour
             // gets exp(-0.25), about 0.78, before the random factor, which goes down to about
             // exp(-6) = 0.0025.
             const double di = i - row, dj = j - col;
             return std::exp(-(di * di + dj * dj) / 4.0) * std::exp(-uniform(g, 0.0, 6.0));
         }},
        {"mostly zero",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) {
             // Three quarters of the weights are zero, split evenly between 0.0 and -0.0, so both
             // signs of zero reach the fit.
             return chance(g, 0.75) ? (chance(g, 0.5) ? 0.0 : -0.0) : uniform(g, 0.0, 1.0);
         }},
        {"all zero", [](Rng&, int32_t, int32_t, int32_t, int32_t) { return 0.0; }},
        {"single row",
         [](Rng& g, int32_t i, int32_t, int32_t row, int32_t) { return i == row ? uniform(g, 0.0, 1.0) : 0.0; }},
        {"single column",
         [](Rng& g, int32_t, int32_t j, int32_t, int32_t col) { return j == col ? uniform(g, 0.0, 1.0) : 0.0; }},
        {"single sample",
         [](Rng& g, int32_t i, int32_t j, int32_t row, int32_t col) {
             return i == row && j == col ? uniform(g, 0.0, 1.0) : 0.0;
         }},
        {"denormal",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return kDenormMin * pick(g, 0, 1 << 20); }},
        {"denormal and normal",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) {
             // Starts at 1, so the denormal half never contributes a plain zero.
             return chance(g, 0.5) ? kDenormMin * pick(g, 1, 1000) : uniform(g, 0.0, 1.0);
         }},
        {"some infinite",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return chance(g, 0.1) ? kInf : uniform(g, 0.0, 1.0); }},
        {"one infinite",
         [](Rng& g, int32_t i, int32_t j, int32_t row, int32_t col) {
             return i == row && j == col ? kInf : uniform(g, 0.0, 1.0);
         }},
        {"some NaN",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return chance(g, 0.1) ? kNaN : uniform(g, 0.0, 1.0); }},
    };
    return patterns;
}

// Sample values of a plane's range: noise, a constant, or an exact plane.
double sampleValue(Rng& rng, int kind, int32_t peak, int32_t i, int32_t j) {
    // Both divisions below are integer ones, so each kind yields whole numbers. For peak 255 the
    // plane starts at 63, and at i = 0, j = 10 it is 63 - 20 = 43, still not negative.
    switch (kind) {
        case 0: return pick(rng, 0, peak);
        case 1: return peak / 3;
        default: return (peak / 4) + 3.0 * i - 2.0 * j;
    }
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    // Compares bytes because == would reject an unchanged NaN and accept 0.0 turned into -0.0.
    // Only a's length is used, so b must be at least as long.
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class FitMatchesDenseReference : public ::testing::TestWithParam<int32_t> {};

// On every clipped block shape, with every weight pattern, the fast fit gives
// the very integer the dense products give, and leaves both buffers as they
// were (inside and outside the block).
TEST_P(FitMatchesDenseReference, OnEveryBlockShapeAndWeightPattern) {
    const int32_t d = GetParam();
    const int32_t peaks[] = {255, 1023, 65535};
    Rng rng(1000 + d);
    long nonZero = 0;
    long calls = 0;
    for (const Block& block : allClippedBlocks(d)) {
        for (const WeightPattern& pattern : weightPatterns()) {
            const int32_t peak = peaks[pick(rng, 0, 2)];
            const int valueKind = pick(rng, 0, 2);
            // pick includes its upper bound, hence the - 1: the chosen cell lies in the block, so
            // the single-cell and "one infinite" patterns hit a real sample.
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
            // Checked before the reference runs, since that reads the same buffers and would
            // otherwise work on altered input.
            ASSERT_TRUE(sameBits(w.values, valuesBefore) && sameBits(w.weights, weightsBefore))
                << "d " << d << ", " << block << ", " << pattern.name;
            const int32_t dense = reference::denseRegressionFit(
                w.values.data(), w.weights.data(), block.validCols, block.validRows, block.firstCol,
                block.firstRow, d / 2, d, peak);
            // A mismatch ends the test for this diameter at once; the message identifies the case.
            ASSERT_EQ(fast, dense) << "d " << d << ", " << block << ", weights " << pattern.name
                                   << ", values kind " << valueKind << ", peak " << peak;
            ++calls;
            if (fast != 0) ++nonZero;
        }
    }
    // The comparison would be empty if nearly everything came out as 0.
    EXPECT_GT(nonZero, calls / 2);
}

// Every diameter is odd, so d / 2 is the middle index, such as 5 of 0..10 for 11.
INSTANTIATE_TEST_SUITE_P(Diameters, FitMatchesDenseReference, ::testing::Values(3, 5, 7, 9, 11),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "d" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace lisselmark::test
