// The medians' integer weight kernels at every level against the walk's
// weights (windowWeights), weight for weight and sum for sum: one group of
// 8- or 16-bit outputs and two groups side by side, in each index form. The
// plane routines reach some of these slots only at some levels (the 8-bit
// group weights serve the fit; two groups at once only levels that pair
// them), so a fault in the others would show nowhere else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_weight_group.h"
#include "platform/isa_level.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::TestPlane;
using test::TestTables;

constexpr int G = kMedianGroup;

// Comparing bit patterns makes the check exact: 0.0 and -0.0 count as different, and a NaN matches
// only a NaN with the same bits, where == would decide both cases the other way.
std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The weights of outputs x .. x + G - 1 of row `span.y` by the walk, and each
// output's lowest and highest sample (its centre included, as read).
template <class Sample, bool D2, bool Interior>
void walkWeights(const PlaneJob<Sample>& job, int x, const RowSpan& span, const int* centres, double* weights,
                 double* sums, int* lowest, int* highest) {
    windowWeights<Sample, D2, Interior, G>(job, x, span.y, centres, weights, sums);
    const int r = job.weights.diameter / 2;
    for (int l = 0; l < G; ++l) {
        lowest[l] = highest[l] = centres[l];
        for (int k = 0; k < span.rows; ++k)
            for (int j = 0; j < job.weights.diameter; ++j) {
                const int n = job.source.row(span.firstY + k)[x + l - r + j];
                lowest[l] = std::min(lowest[l], n);
                highest[l] = std::max(highest[l], n);
            }
    }
}

template <class Sample>
void checkLevel(IsaLevel level, int peak, int most, std::mt19937& rng) {
    const MedianKernels& kernels = medianKernelsFor(level);
    for (int d : {3, 5, 9}) {
        // The width leaves G + 2 starting positions for a pair of groups, so groups begin at many
        // offsets in a row. The height gives five rows with complete windows and r clipped rows
        // each at the top and bottom.
        const int W = 3 * G + d, H = d + 4, r = d / 2;
        TestPlane<Sample> src(W, H), pp(W, H), unused(W, H);
        src.fillRandom(rng, most, 2);
        pp.fillRandom(rng, most);
        for (bool d2 : {false, true}) {
            const TestTables t(2, 2, d, 1.4, peak / 20.0, 1.0, peak, d2);
            const PlaneJob<Sample> job = test::makeJob(src, pp, unused, t);
            for (int y = 0; y < H; ++y) {
                const RowSpan span = rowSpan(y, H, r);
                const bool interior = y >= r && y <= H - r - 1;
                // A mirrored index needs the sample opposite each neighbour, and only interior
                // rows have it for the whole window. With d 5 and H 9, d2 rows 2 to 6 take
                // Mirrored and rows 0, 1, 7 and 8 take Doubled.
                const int form = static_cast<int>(!d2 ? IndexForm::Plain
                                                  : interior ? IndexForm::Mirrored
                                                             : IndexForm::Doubled);
                // The last output, x + 2 * G - 1, still has r columns to its right, so no window
                // of either group is clipped at the sides.
                for (int x = r; x + 2 * G <= W - r; ++x) {
                    SCOPED_TRACE(::testing::Message() << isaLevelName(level) << ", " << 8 * sizeof(Sample)
                                                      << "-bit, d " << d << ", d2 " << d2 << ", outputs from " << x
                                                      << "," << y);
                    // Weights are stored by position and then by lane, so lane l of position p
                    // sits at p * G + l; the padding is extra room whose size depends on the
                    // level.
                    const std::size_t size = static_cast<std::size_t>(d * d * G + kernels.weightPadding);
                    // Both groups of a pair by the walk.
                    int centres[2 * G], lowest[2 * G], highest[2 * G];
                    std::vector<double> expected[2] = {std::vector<double>(size), std::vector<double>(size)};
                    double expectedSums[2 * G];
                    for (int h = 0; h < 2; ++h) {
                        for (int l = 0; l < G; ++l) centres[h * G + l] = readSample(pp.at(x + h * G + l, y), peak);
                        const auto walk = !d2        ? &walkWeights<Sample, false, false>
                                          : interior ? &walkWeights<Sample, true, true>
                                                     : &walkWeights<Sample, true, false>;
                        walk(job, x + h * G, span, centres + h * G, expected[h].data(), expectedSums + h * G,
                             lowest + h * G, highest + h * G);
                    }
                    // Positions in clipped rows are not compared. With d 5, firstRow 2 and 3 rows,
                    // p runs from 10 to 24. A failed assertion leaves only this lambda, so the
                    // loops around it go on.
                    const auto same = [&](const std::vector<double>& got, const double* sums, int h) {
                        for (int p = span.firstRow * d; p < (span.firstRow + span.rows) * d; ++p)
                            for (int l = 0; l < G; ++l)
                                ASSERT_EQ(bitsOf(got[p * G + l]), bitsOf(expected[h][p * G + l]))
                                    << "group " << h << ", position " << p << ", lane " << l;
                        for (int l = 0; l < G; ++l)
                            ASSERT_EQ(bitsOf(sums[l]), bitsOf(expectedSums[h * G + l])) << "group " << h << ", sum " << l;
                    };
                    // The NaN fill makes a weight that the kernel fails to write stand out against
                    // the walk's number.
                    std::vector<double> got(size, std::numeric_limits<double>::quiet_NaN());
                    double sums[2 * G];
                    int gotLowest[G], gotHighest[G];
                    if constexpr (sizeof(Sample) == 1) {
                        kernels.weights8[form](medianWeightGroup(job, x, span, centres, interior), got.data(), sums,
                                               gotLowest, gotHighest);
                        for (int l = 0; l < G; ++l) {
                            // An 8-bit sample cannot exceed the peak of 255, so the raw samples
                            // that walkWeights reads need no limiting before the ranges are
                            // compared.
                            EXPECT_EQ(gotLowest[l], lowest[l]) << "lane " << l;
                            EXPECT_EQ(gotHighest[l], highest[l]) << "lane " << l;
                        }
                        same(got, sums, 0);
                    } else {
                        kernels.weights16[form](medianWeightGroup(job, x, span, centres, interior), got.data(), sums,
                                                gotLowest, gotHighest);
                        same(got, sums, 0);
                        std::vector<double> second(size, std::numeric_limits<double>::quiet_NaN());
                        // Refilling the buffer keeps weights left by the single-group call from
                        // passing as output of the pair kernel.
                        std::fill(got.begin(), got.end(), std::numeric_limits<double>::quiet_NaN());
                        double* const to[2] = {got.data(), second.data()};
                        // One group description spans 2 * G outputs and takes all the centres. The
                        // weights go to one buffer per group, while the sums share an array, the
                        // second group's starting at G. The slot is called unchecked, so each
                        // runnable level must fill it.
                        kernels.pairWeights16[form](medianWeightGroup<2 * G>(job, x, span, centres, interior), to,
                                                    sums);
                        same(got, sums, 0);
                        same(second, sums + G, 1);
                    }
                }
            }
        }
    }
}

TEST(MedianWeightKernels, GiveTheWalksWeightsAtEveryLevel) {
    // One seeded generator serves all levels, so runs repeat, but each level gets planes of its
    // own.
    std::mt19937 rng(29);
    for (IsaLevel level : runnableIsaLevels()) {
        checkLevel<std::uint8_t>(level, 255, 255, rng);
        // Samples past the peak are read as the peak.
        checkLevel<std::uint16_t>(level, 1023, 1100, rng);
    }
}

}  // namespace
}  // namespace lisselmark
