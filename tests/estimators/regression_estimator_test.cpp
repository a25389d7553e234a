#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "dense_regression_fit.h"
#include "estimators/plane_walk.h"
#include "estimators/fit/regression_estimator.h"
#include "estimators/fit/regression_plane.h"
#include "estimators/fit/fit_kernels.h"
#include "reference_walk.h"
#include "regression_forms.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::referenceRegression;
using test::RegressionForms;
using test::TestPlane;
using test::TestTables;

// Samples on a ramp lie on a plane in every window, clipped or not, so the
// fit gives every sample back, at the edges and corners too.
TEST(RegressionWalk, KeepsARampUnchanged) {
    for (bool d2 : {false, true}) {
        TestPlane<std::uint8_t> src(20, 16), dst(20, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) src.at(x, y) = static_cast<std::uint8_t>(10 + 5 * x + 3 * y);
        TestTables t(2, 2, 5, 1.4, 60.0, 1.0, 255, d2);
        for (bool lanes : {false, true}) {
            RegressionForms regression(255, IsaLevel::Scalar, lanes);
            regression.filter(makeJob(src, src, dst, t), d2);
            EXPECT_TRUE(dst.samePixels(src)) << "d2 " << d2 << ", lanes " << lanes;
        }
    }
}

// Planes whose rows mix samples whose weights all vanish (the source sample
// is kept as it is) with samples that are fitted: every other sample, none,
// or all of them. The deferred results must land on their own samples and
// leave the kept ones alone, at every level and in both forms.
TEST(RegressionWalk, DeferredResultsLandBetweenKeptSamples) {
    constexpr int kPeak = 255;
    constexpr int kReach = 20;  // intensity weight 1 within this of the centre, 0 beyond
    std::vector<double> diff(2 * kPeak + 1);
    for (int k = -kPeak; k <= kPeak; ++k) diff[kPeak + k] = std::abs(k) <= kReach ? 1.0 : 0.0;
    for (int d : {3, 5, 7, 9, 11}) {
        // d + 1 wide: single outputs only; d + 10 wide: four at a time in the middle.
        for (int width : {d + 1, d + 10}) {
            const int height = d + 4;
            const std::vector<double> spatial(static_cast<std::size_t>(d) * d, 1.0);
            const PlaneWeights weights({spatial.data(), d}, {diff.data(), kPeak});

            std::mt19937 rng(d);
            TestPlane<std::uint8_t> src(width, height), pp(width, height);
            src.fillRandom(rng, 2 * kReach);
            auto kept = [](int x, int y) {  // the centre lies beyond the reach of every sample
                switch (y % 3) {
                case 0: return (x + y) % 2 == 1;
                case 1: return true;
                default: return false;
                }
            };
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) pp.at(x, y) = kept(x, y) ? kPeak : kReach;

            TestPlane<std::uint8_t> expected(width, height);
            const reference::Tables rt{spatial.data(), diff.data() + kPeak, d, kPeak, false};
            reference::referencePlane(src.view(), pp.view(), expected.mutableView(), rt,
                                      [&](const reference::Window& win) { return referenceRegression(win, d, kPeak); });

            for (IsaLevel level : runnableIsaLevels()) {
                for (bool lanes : {false, true}) {
                    TestPlane<std::uint8_t> dst(width, height);
                    PlaneJob<std::uint8_t> job;
                    job.source = src.view();
                    job.reference = pp.view();
                    job.destination = dst.mutableView();
                    job.weights = weights;
                    job.peak = kPeak;
                    RegressionForms regression(kPeak, level, lanes);
                    regression.filter(job, false);
                    int changed = 0;
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x) {
                            ASSERT_EQ(dst.at(x, y), expected.at(x, y))
                                << "d " << d << " at " << x << "," << y << ", level " << isaLevelName(level)
                                << ", lanes " << lanes;
                            if (kept(x, y))
                                ASSERT_EQ(dst.at(x, y), src.at(x, y));
                            else if (dst.at(x, y) != src.at(x, y))
                                ++changed;
                        }
                    EXPECT_GT(changed, width) << "the fitted samples should mostly differ from the noisy source";
                }
            }
        }
    }
}

}  // namespace
}  // namespace lisselmark
