/*
 * Checks the plane walk and the mean estimator, first apart and then together. The walk runs with
 * an estimator that records each window's geometry, samples and weights, over tables whose weights
 * give away the index they were looked up by; the tests work out from the planes what should have
 * been recorded. The recorder writes to its newest record, so beginSample has to come before add
 * and finish. The mean is fed by hand to check rounding and refusal, then run through the walk on
 * planes where the output must equal the source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "estimators/mean/mean_estimator.h"
#include "estimators/plane_walk.h"
#include "reference_walk.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::TestPlane;
using test::TestTables;

// Records what the walk hands to an estimator, and outputs a fixed value.
struct RecordingEstimator {
    // i and j count from the corner of the full d x d window even when it is clipped, so a tap of
    // output (x, y) comes from source column x + j - r and row y + i - r.
    struct Tap {
        int i, j, n;
        double w;
    };
    struct Sample {
        WindowGeometry geometry;
        int centre;
        std::vector<Tap> taps;
        double weightSum;
    };
    std::vector<Sample> samples;

    void beginPlane(const PlaneWeights&, int) {}
    void beginSample(const WindowGeometry& g, int c) { samples.push_back({g, c, {}, 0.0}); }
    void add(int i, int j, int n, double w) { samples.back().taps.push_back({i, j, n, w}); }
    // The fixed result is wider than 8 bits, so the pixel written shows how the walk narrows it;
    // returning true makes the walk use it.
    bool finish(double weightSum, int& result) {
        samples.back().weightSum = weightSum;
        result = 0x1234;
        return true;
    }
    // The reference points into samples, so it holds only until another sample is recorded.
    const Sample& at(int x, int y) const {
        for (const Sample& s : samples)
            if (s.geometry.x == x && s.geometry.y == y) return s;
        throw std::out_of_range("no such sample");
    }
};

// An intensity "table" whose entry k is 1000 + k, so a weight reveals its index.
struct IndexRevealingTables {
    std::vector<double> spatial;
    std::vector<double> diff;
    int span;
    IndexRevealingTables(int d, int span_) : spatial(d * d, 1.0), diff(2 * span_ + 1), span(span_) {
        // Spatial weights are all 1, so a tap's weight is this entry alone: a difference of -10
        // gives 990.
        for (int k = -span; k <= span; ++k) diff[k + span] = 1000.0 + k;
    }
    PlaneWeights weights(int d) const {
        // The weights refer to the vectors of this object, which therefore has to outlive any job
        // built from them.
        return PlaneWeights({spatial.data(), d}, {diff.data(), static_cast<std::size_t>(span)});
    }
};

TEST(PlaneWalk, VisitsClippedWindowsInOrder) {
    const int d = 5, r = 2, W = 6, H = 7;  // W = d + 1: middle columns are r and r + 1
    TestPlane<std::uint8_t> src(W, H), dst(W, H);
    std::mt19937 rng(1);
    src.fillRandom(rng, 255);
    IndexRevealingTables t(d, 255);
    PlaneJob<std::uint8_t> job{src.view(), src.view(), dst.mutableView(), t.weights(d), 255};
    RecordingEstimator rec;
    walkPlane<std::uint8_t, false>(job, rec);

    ASSERT_EQ(rec.samples.size(), std::size_t(W * H));
    // Output order: rows from the top, each from the left.
    for (int k = 0; k < W * H; ++k) {
        EXPECT_EQ(rec.samples[k].geometry.x, k % W);
        EXPECT_EQ(rec.samples[k].geometry.y, k / W);
    }
    // With r 2, the window at (0, 0) lacks two rows and two columns, so its 3 x 3 taps run from
    // (2, 2) to (4, 4).
    const auto& corner = rec.at(0, 0);
    EXPECT_EQ(corner.geometry.firstRow, r);
    EXPECT_EQ(corner.geometry.firstCol, r);
    EXPECT_EQ(corner.geometry.validRows, r + 1);
    EXPECT_EQ(corner.geometry.validCols, r + 1);
    ASSERT_EQ(corner.taps.size(), std::size_t((r + 1) * (r + 1)));
    EXPECT_EQ(corner.taps.front().i, r);
    EXPECT_EQ(corner.taps.front().j, r);
    EXPECT_EQ(corner.taps.back().i, 2 * r);
    EXPECT_EQ(corner.taps.back().j, 2 * r);

    const auto& last = rec.at(W - 1, H - 1);
    EXPECT_EQ(last.geometry.firstRow, 0);
    EXPECT_EQ(last.geometry.firstCol, 0);
    EXPECT_EQ(last.geometry.validCols, r + 1);

    for (int x = 0; x < W; ++x) {
        const auto& s = rec.at(x, r);
        // In a plane 6 wide this gives 3, 4, 5, 5, 4 and 3 columns for x from 0 to 5.
        const int expectedCols = std::min(W - 1, x + r) - std::max(0, x - r) + 1;
        EXPECT_EQ(s.geometry.validCols, expectedCols) << x;
        EXPECT_EQ(s.geometry.validRows, d);
        // Taps come row by row, left to right, with the weight sum in that order.
        double sum = 0.0;
        for (std::size_t k = 0; k < s.taps.size(); ++k) {
            const auto& tap = s.taps[k];
            EXPECT_EQ(tap.i, s.geometry.firstRow + int(k) / expectedCols);
            EXPECT_EQ(tap.j, s.geometry.firstCol + int(k) % expectedCols);
            EXPECT_EQ(tap.n, src.at(x + tap.j - r, r + tap.i - r));
            sum += tap.w;
        }
        EXPECT_EQ(s.weightSum, sum);
    }
    EXPECT_EQ(dst.at(3, 3), 0x34);  // low 8 bits of the estimate
}

TEST(PlaneWalk, HalfStepIndexMirrorsOnlyInterior) {
    const int d = 3, W = 4, H = 4;
    TestPlane<std::uint8_t> src(W, H), pp(W, H), dst(W, H);
    std::mt19937 rng(2);
    src.fillRandom(rng, 255);
    pp.fillRandom(rng, 255);
    // Both half-step index forms reach from -510 to 510 for 8-bit samples, so a span of 255 would
    // be too short here.
    IndexRevealingTables t(d, 1020);
    PlaneJob<std::uint8_t> job{src.view(), pp.view(), dst.mutableView(), t.weights(d), 255};
    RecordingEstimator rec;
    walkPlane<std::uint8_t, true>(job, rec);

    const auto& interior = rec.at(1, 1);  // centre from pp, neighbours and partners from src
    EXPECT_EQ(interior.centre, pp.at(1, 1));
    ASSERT_EQ(interior.taps.size(), 9u);
    for (const auto& tap : interior.taps) {
        const int sx = 1 + tap.j - 1, sy = 1 + tap.i - 1;
        // The partner lies opposite the neighbour across (1, 1). A centre of 100 with samples 90
        // and 120 gives 200 - 90 - 120 = -10, a weight of 990.
        const int k = 2 * pp.at(1, 1) - src.at(sx, sy) - src.at(2 - sx, 2 - sy);
        EXPECT_EQ(tap.w, 1000.0 + k);
    }
    // Column -1 is missing, which leaves 3 rows of 2 taps. The right-hand samples have no partner,
    // so the whole window doubles the plain difference: 100 against 90 gives 20, a weight of 1020.
    const auto& border = rec.at(0, 1);
    ASSERT_EQ(border.taps.size(), 6u);
    for (const auto& tap : border.taps) {
        const int sx = tap.j - 1, sy = 1 + tap.i - 1;
        EXPECT_EQ(tap.w, 1000.0 + 2 * (pp.at(0, 1) - src.at(sx, sy)));
    }
}

TEST(PlaneWalk, SamplesAbovePeakAreReadAsPeak) {
    // A 10-bit plane holding values past 1023 in 16-bit storage.
    const int d = 3;
    TestPlane<std::uint16_t> src(4, 4), dst(4, 4);
    src.fill(60000);
    // The table covers differences up to 1023 only, so centre and neighbours must both be limited
    // before the lookup; 1023 against a raw 60000 would index far outside it.
    IndexRevealingTables t(d, 1023);
    PlaneJob<std::uint16_t> job{src.view(), src.view(), dst.mutableView(), t.weights(d), 1023};
    RecordingEstimator rec;
    walkPlane<std::uint16_t, false>(job, rec);
    for (const auto& s : rec.samples) {
        EXPECT_EQ(s.centre, 1023);
        for (const auto& tap : s.taps) {
            EXPECT_EQ(tap.n, 1023);
            EXPECT_EQ(tap.w, 1000.0);
        }
    }
}

TEST(MeanEstimator, RoundsHalfUp) {
    MeanEstimator mean(EstimatorSettings{0, 255});
    mean.beginSample(WindowGeometry{}, 0);
    mean.add(0, 0, 1, 0.25);
    mean.add(0, 1, 2, 0.25);
    int result = 0;
    ASSERT_TRUE(mean.finish(0.5, result));
    EXPECT_EQ(result, 2);  // 1.5 rounds up
}

TEST(MeanEstimator, DeclinesNonFiniteQuotients) {
    const double inf = std::numeric_limits<double>::infinity();
    MeanEstimator mean(EstimatorSettings{0, 255});
    mean.beginSample(WindowGeometry{}, 0);
    mean.add(0, 0, 5, inf);
    int result = -1;
    EXPECT_FALSE(mean.finish(inf, result));  // inf / inf
}

// The walk takes d2 as a template argument, so the run-time flag picks between two instances. It
// has to agree with the flag the tables were built with.
template <class Sample>
void runMean(const PlaneJob<Sample>& job, bool d2) {
    MeanEstimator mean(EstimatorSettings{0, job.peak});
    if (d2)
        walkPlane<Sample, true>(job, mean);
    else
        walkPlane<Sample, false>(job, mean);
}

TEST(MeanWalk, ConstantPlaneIsUnchanged) {
    for (int kernS : {0, 2, 6}) {
        for (int kernI : {1, 2, 7}) {
            for (int v : {0, 1, 77, 255}) {
                TestPlane<std::uint8_t> src(9, 8), dst(9, 8);
                src.fill(static_cast<std::uint8_t>(v));
                TestTables t(kernS, kernI, 5, 1.7, 9.0, 1.0, 255, kernI == 7);
                runMean(makeJob(src, src, dst, t), t.d2);
                EXPECT_TRUE(dst.samePixels(src)) << kernS << " " << kernI << " " << v;
            }
        }
    }
}

TEST(MeanWalk, VanishingOrNaNWeightsKeepSource) {
    std::mt19937 rng(3);
    TestPlane<std::uint16_t> src(8, 8), pp(8, 8), dst(8, 8);
    src.fillRandom(rng, 400);
    // Source samples are at most 400, so each differs from the centre by at least 623, against an
    // intensity deviation of 7. The weights sum to 0, and the mean refuses 0 / 0.
    pp.fill(1023);  // far from every neighbour: the cut-off kernel gives 0
    {
        TestTables t(2, 6, 3, 1.4, 7.0, 1.0, 1023, false);
        runMean(makeJob(src, pp, dst, t), false);
        EXPECT_TRUE(dst.samePixels(src));
    }
    {
        TestTables t(2, 2, 3, 0.0, 7.0, 1.0, 1023, false);  // sdev 0: NaN at the centre
        // One NaN weight turns both the weighted sum and the weight sum into NaN, so the estimate
        // is refused and the source sample stays.
        runMean(makeJob(src, src, dst, t), false);
        EXPECT_TRUE(dst.samePixels(src));
    }
    {
        // kerni 9 with idev 0 and no pre-processed clip: only equal values weigh.
        TestTables t(2, 9, 5, 1.4, 0.0, 1.0, 1023, false);
        runMean(makeJob(src, src, dst, t), false);
        EXPECT_TRUE(dst.samePixels(src));
    }
    {
        // Infinite weights (box kernel, deviation 0): inf / inf keeps the source.
        TestTables t(2, 8, 3, 1.4, 0.0, 1.0, 1023, false);
        runMean(makeJob(src, src, dst, t), false);
        EXPECT_TRUE(dst.samePixels(src));
    }
}

}  // namespace
}  // namespace lisselmark
