#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "dense_regression_fit.h"
#include "estimators/plane_walk.h"
#include "estimators/regression_estimator.h"
#include "estimators/regression_plane.h"
#include "regression/fit_kernels.h"
#include "reference_walk.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::TestPlane;
using test::TestTables;


template <class Sample>
void walkWith(RegressionEstimator& estimator, const PlaneJob<Sample>& job, bool d2) {
    if (d2)
        walkPlane<Sample, true>(job, estimator);
    else
        walkPlane<Sample, false>(job, estimator);
}

// The estimator with a level's fit kernels in both of the filter's forms: on
// the plane walk and through the plane routine that works on four outputs at
// a time.
class RegressionForms {
public:
    RegressionForms(int peak, IsaLevel level, bool lanes)
        : walk_(EstimatorSettings{3, peak, &fitKernelsFor(level)}),
          lanes_(EstimatorSettings{3, peak, &fitKernelsFor(level)}),
          useLanes_(lanes) {}

    template <class Sample>
    void filter(const PlaneJob<Sample>& job, bool d2) {
        if (!useLanes_)
            walkWith(walk_, job, d2);
        else if (d2)
            lanes_.filterPlane<Sample, true>(job);
        else
            lanes_.filterPlane<Sample, false>(job);
    }

private:
    RegressionEstimator walk_;
    RegressionPlanes lanes_;
    bool useLanes_;
};

// The window laid into zeroed d x d buffers by window position and fitted
// the long way.
std::optional<int> referenceRegression(const reference::Window& win, int diameter, int peak) {
    const std::size_t count = static_cast<std::size_t>(diameter) * diameter;
    std::vector<double> values(count, 0.0), weights(count, 0.0);
    for (const reference::WindowSample& s : win.samples) {
        values[s.i * diameter + s.j] = static_cast<double>(s.n);
        weights[s.i * diameter + s.j] = s.w;
    }
    return reference::denseRegressionFit(values.data(), weights.data(), win.validCols, win.validRows,
                                         win.firstCol, win.firstRow, diameter / 2, diameter, peak);
}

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
                                << "d " << d << " at " << x << "," << y << ", level " << isaLevelName(level) << ", lanes "
                                << lanes;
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

struct RandomCase {
    int bits;
    int width, height;
    int diameter;
    bool d2;
    bool withPp;
    int kernS, kernI;
    double sDev, iDev, cs;
};

void PrintTo(const RandomCase& c, std::ostream* os) {
    *os << c.bits << " bits, " << c.width << "x" << c.height << ", d " << c.diameter << (c.d2 ? ", d2" : "")
        << (c.withPp ? ", ppclip" : "") << ", kernels " << c.kernS << "/" << c.kernI;
}

class RegressionAgainstReference : public ::testing::TestWithParam<RandomCase> {};

template <class Sample>
void compareWithReference(const RandomCase& c, unsigned seed) {
    const int peak = (1 << c.bits) - 1;
    std::mt19937 rng(seed);
    TestPlane<Sample> src(c.width, c.height), pp(c.width, c.height);
    // 9- to 15-bit planes also hold samples past peak.
    const int maxValue = c.bits < 16 && c.bits > 8 ? std::min(65535, peak + peak / 8) : peak;
    src.fillRandom(rng, maxValue, seed % 3 == 0 ? 2 : 1);
    pp.fillRandom(rng, maxValue);
    const TestPlane<Sample>& centre = c.withPp ? pp : src;

    const int diameters[] = {3, c.diameter};
    std::vector<TestPlane<Sample>> expected;
    for (int diameter : diameters) {
        TestTables t(c.kernS, c.kernI, diameter, c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);
        expected.emplace_back(c.width, c.height);
        const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, diameter, peak, c.d2};
        reference::referencePlane(src.view(), centre.view(), expected.back().mutableView(), rt,
                                  [&](const reference::Window& win) {
                                      return referenceRegression(win, diameter, peak);
                                  });
    }

    // At each level one estimator serves two planes of different diameters,
    // the larger second, as in a frame call; each plane is compared on its own.
    for (IsaLevel level : runnableIsaLevels()) {
        for (bool lanes : {false, true}) {
            RegressionForms regression(peak, level, lanes);
            for (int n = 0; n < 2; ++n) {
                TestTables t(c.kernS, c.kernI, diameters[n], c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);
                TestPlane<Sample> dst(c.width, c.height);
                regression.filter(makeJob(src, centre, dst, t), c.d2);
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x)
                        ASSERT_EQ(dst.at(x, y), expected[n].at(x, y))
                            << "at " << x << "," << y << ", d " << diameters[n] << ", seed " << seed << ", level "
                            << isaLevelName(level) << ", lanes " << lanes;
            }
        }
    }
}

TEST_P(RegressionAgainstReference, BitIdentical) {
    const RandomCase& c = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        if (c.bits == 8)
            compareWithReference<std::uint8_t>(c, seed);
        else
            compareWithReference<std::uint16_t>(c, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planes, RegressionAgainstReference,
    ::testing::Values(RandomCase{8, 32, 24, 5, false, false, 2, 2, 1.4, 7.0, 1.0},
                      RandomCase{8, 32, 24, 5, true, false, 2, 2, 1.4, 7.0, 1.0},
                      RandomCase{8, 6, 6, 5, true, true, 2, 2, 1.4, 30.0, 1.0},  // d + 1 wide
                      RandomCase{8, 4, 2, 7, false, true, 2, 2, 1.4, 30.0, 1.0},  // narrower than the window
                      RandomCase{8, 13, 9, 3, false, true, 4, 1, 2.0, 12.0, 2.0},
                      RandomCase{8, 30, 17, 9, true, false, 7, 5, 3.0, 40.0, 0.5},
                      RandomCase{10, 23, 19, 5, false, true, 2, 2, 1.4, 7.0, 1.0},
                      RandomCase{10, 23, 19, 7, true, true, 1, 3, 2.5, 20.0, 1.0},
                      RandomCase{12, 16, 12, 3, true, false, 9, 6, 2.0, 50.0, 1.0},
                      RandomCase{16, 21, 13, 5, false, false, 2, 2, 1.4, 7.0, 1.0},
                      RandomCase{16, 21, 13, 5, true, true, 0, 4, 2.0, 9.0, 1.0},
                      RandomCase{16, 12, 12, 11, true, false, 8, 8, 4.0, 3000.0, 1.0},
                      // rows longer than the estimator's batch
                      RandomCase{8, 700, 6, 5, false, true, 2, 2, 1.4, 7.0, 1.0}));

}  // namespace
}  // namespace lisselmark
