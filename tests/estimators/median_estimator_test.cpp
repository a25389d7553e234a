#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "estimators/median/median_plane.h"
#include "estimators/plane_filter.h"
#include "platform/isa_level.h"
#include "reference_median.h"
#include "reference_walk.h"
#include "sparse_median.h"
#include "median_outputs.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::expectMatchesLiteral;
using test::runMedian;
using test::TestPlane;
using test::TestTables;

// Tables made by hand: intensity entry k is weight(k) for k in -span..span
// (span = peak, or 2 * peak for the half-step index); spatial entries as given.
struct HandTables {
    std::vector<double> spatial;
    std::vector<double> diff;
    int diameter;
    int span;

    template <class DiffWeight>
    HandTables(std::vector<double> spatial_, int diameter_, int span_, DiffWeight weight)
        : spatial(std::move(spatial_)), diff(2 * span_ + 1), diameter(diameter_), span(span_) {
        for (int k = -span; k <= span; ++k) diff[k + span] = weight(k);
    }
    // Every spatial entry `s`, every intensity entry `w` except entry 0, which
    // holds `first` (and so sets the centre bonus).
    HandTables(int diameter_, int span_, double s, double w, double first)
        : HandTables(std::vector<double>(diameter_ * diameter_, s), diameter_, span_, [w](int) { return w; }) {
        diff[0] = first;
    }

    PlaneWeights weights() const {
        return PlaneWeights({spatial.data(), diameter}, {diff.data(), static_cast<std::size_t>(span)});
    }
};

template <class Sample>
PlaneJob<Sample> handJob(const TestPlane<Sample>& src, const TestPlane<Sample>& pp, TestPlane<Sample>& dst,
                         const PlaneWeights& weights, int peak) {
    return {src.view(), pp.view(), dst.mutableView(), weights, peak};
}

TEST(MedianHandCases, EqualWeightTieTakesUpperMiddle) {
    // The 2 x 2 window of the corner (0, 0) with d = 3, in visiting order.
    const int windows[][4] = {{10, 10, 20, 20}, {20, 20, 10, 10}, {20, 10, 10, 20}};
    const HandTables t(3, 255, 1.0, 1.0, 0.0);
    for (const auto& v : windows) {
        TestPlane<std::uint8_t> src(4, 4), dst(4, 4);
        src.fill(77);
        src.at(0, 0) = v[0];
        src.at(1, 0) = v[1];
        src.at(0, 1) = v[2];
        src.at(1, 1) = v[3];
        runMedian(handJob(src, src, dst, t.weights(), 255), 1, false);
        EXPECT_EQ(dst.at(0, 0), 20) << v[0] << v[1] << v[2] << v[3];
    }
}

template <class Sample>
void expectMedianOfNine(const std::vector<int>& values, int peak) {
    TestPlane<Sample> src(4, 4), dst(4, 4);
    src.fill(0);
    for (int k = 0; k < 9; ++k) src.at(k % 3, k / 3) = static_cast<Sample>(values[k]);
    const HandTables t(3, peak, 0.5, 0.25, 0.25);
    runMedian(handJob(src, src, dst, t.weights(), peak), 1, false);
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dst.at(1, 1), sorted[4]);
}

TEST(MedianHandCases, EqualWeightsGiveOrdinaryMedianOfNine) {
    expectMedianOfNine<std::uint8_t>({5, 1, 9, 3, 7, 2, 8, 4, 6}, 255);
    expectMedianOfNine<std::uint8_t>({255, 0, 255, 0, 128, 0, 255, 0, 255}, 255);
    expectMedianOfNine<std::uint8_t>({9, 3, 9, 1, 3, 9, 1, 3, 9}, 255);
    // Values spread over several words of the 16-bit histogram's bitmap.
    expectMedianOfNine<std::uint16_t>({65535, 0, 40000, 5000, 12345, 60000, 4095, 4096, 30000}, 65535);
    expectMedianOfNine<std::uint16_t>({1023, 64, 63, 4160, 4159, 64, 8191, 65535, 63}, 65535);
}

TEST(MedianHandCases, ConstantPlaneIsUnchanged) {
    for (int resType : {1, 2}) {
        for (int kernI : {0, 2, 6}) {
            for (int v : {0, 1, 200, 1023}) {
                TestPlane<std::uint16_t> src(9, 8), dst(9, 8);
                src.fill(static_cast<std::uint16_t>(v));
                const TestTables t(2, kernI, 5, 1.7, 40.0, 1.0, 1023, kernI == 6);
                runMedian(makeJob(src, src, dst, t), resType, t.d2);
                EXPECT_TRUE(dst.samePixels(src)) << resType << " " << kernI << " " << v;
            }
        }
    }
}

TEST(MedianHandCases, BonusAboveWindowTotalGivesCentre) {
    // B = (1 * 100) * 2 = 200 against a window total of at most 9. Values stay
    // below 255 so that no window sample reads entry 0.
    std::mt19937 rng(5);
    TestPlane<std::uint8_t> src(11, 9), pp(11, 9), dst(11, 9);
    src.fillRandom(rng, 200);
    pp.fillRandom(rng, 200);
    const HandTables t(3, 255, 1.0, 1.0, 100.0);
    runMedian(handJob(src, pp, dst, t.weights(), 255), 2, false);
    EXPECT_TRUE(dst.samePixels(pp));
    runMedian(handJob(src, src, dst, t.weights(), 255), 2, false);
    EXPECT_TRUE(dst.samePixels(src));
}

TEST(MedianHandCases, WindowTotalBelowFloorKeepsSourceWhateverTheBonus) {
    std::mt19937 rng(6);
    TestPlane<std::uint8_t> src(11, 9), pp(11, 9), dst(11, 9);
    src.fillRandom(rng, 200);
    pp.fillRandom(rng, 200);
    const HandTables t(3, 255, 1.0, 1e-16, 1e300);  // window total 9e-16, B = 2e300
    runMedian(handJob(src, pp, dst, t.weights(), 255), 2, false);
    EXPECT_TRUE(dst.samePixels(src));
}

TEST(MedianHandCases, HalfStepWeightGoesToTheSamplesOwnValue) {
    // Interior output (1, 1), d = 3, equal intensity weights. The top-left
    // sample weighs 9 and holds 10; its mirrored partner weighs 1 and holds
    // 200; the other seven hold 100. By own value: 10 has 9 of 17.
    std::vector<double> spatial(9, 1.0);
    spatial[0] = 9.0;
    const HandTables t(spatial, 3, 2 * 255, [](int) { return 1.0; });
    TestPlane<std::uint8_t> src(4, 4), dst(4, 4);
    src.fill(100);
    src.at(0, 0) = 10;
    src.at(2, 2) = 200;
    runMedian(handJob(src, src, dst, t.weights(), 255), 1, true);
    EXPECT_EQ(dst.at(1, 1), 10);
}

TEST(MedianHandCases, ZeroBonusMatchesPlainMedian) {
    struct Case {
        int kernS, kernI;
        double sDev, iDev, cs;
        bool bonusIsZero;
    };
    const Case cases[] = {
        {2, 6, 1.4, 7.0, 1.0, true},    // cut-off intensity kernel, zero at peak
        {0, 1, 1.4, 40.0, 1.0, true},   // spatial centre entry 0
        {2, 1, 1.4, 40.0, 0.0, true},   // cs 0
        {2, 1, 1.4, 40.0, 4.0, false},  // the same plane with a bonus that matters
    };
    std::mt19937 rng(7);
    TestPlane<std::uint8_t> src(16, 12), pp(16, 12), plain(16, 12), centred(16, 12);
    src.fillRandom(rng, 255);
    pp.fillRandom(rng, 255);
    for (const Case& c : cases) {
        const TestTables t(c.kernS, c.kernI, 5, c.sDev, c.iDev, c.cs, 255, false);
        runMedian(makeJob(src, pp, plain, t), 1, false);
        runMedian(makeJob(src, pp, centred, t), 2, false);
        EXPECT_EQ(plain.samePixels(centred), c.bonusIsZero) << c.kernS << " " << c.kernI << " " << c.cs;
    }
}

TEST(MedianHandCases, NonFiniteBonusKeepsSource) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double spatialCentre, first;  // B = (spatialCentre * first) * 2
    };
    std::mt19937 rng(9);
    TestPlane<std::uint16_t> src(7, 6), dst(7, 6);
    src.fillRandom(rng, 1);
    for (const Case& c : {Case{inf, 0.0}, Case{1e300, 1e300}, Case{inf, 1.0}}) {
        std::vector<double> spatial(9, 1.0);
        spatial[4] = c.spatialCentre;
        const double diff[3] = {c.first, 1.0, 1.0};
        runMedian(handJob(src, src, dst, PlaneWeights({spatial.data(), 3}, {diff, 1}), 1), 2, false);
        EXPECT_TRUE(dst.samePixels(src)) << c.spatialCentre << " " << c.first;
    }
}

TEST(MedianWalk, InfiniteOrNaNWeightsKeepSource) {
    struct Case {
        int kernS, kernI;
        double sDev, iDev;
    };
    const Case cases[] = {
        {2, 8, 1.4, 0.0},  // intensity box of deviation 0: infinite at difference 0
        {8, 2, 0.0, 7.0},  // spatial box of deviation 0: infinite centre entry
        {3, 6, 0.0, 2.0},  // infinite centre entry and zero kernel at peak: NaN bonus
    };
    auto expectSourceKept = [&](auto sample, int peak) {
        using Sample = decltype(sample);
        std::mt19937 rng(8);
        TestPlane<Sample> src(10, 9), dst(10, 9);
        src.fillRandom(rng, peak);
        for (const Case& c : cases) {
            for (bool d2 : {false, true}) {
                const TestTables t(c.kernS, c.kernI, 3, c.sDev, c.iDev, 1.0, peak, d2);
                for (IsaLevel level : kAllIsaLevels) {
                    if (!isaLevelRuns(level)) continue;
                    for (int resType : {1, 2}) {
                        runMedian(makeJob(src, src, dst, t), resType, d2, level);
                        EXPECT_TRUE(dst.samePixels(src)) << c.kernS << " " << c.kernI << " " << d2 << " " << resType
                                                         << " at " << isaLevelName(level) << ", peak " << peak;
                    }
                }
            }
        }
    };
    expectSourceKept(std::uint8_t{}, 255);
    expectSourceKept(std::uint16_t{}, 1023);
}

// Weights that are powers of two, and few distinct values, so that the
// running sum often lands exactly on half the total: every sum is exact in
// any order, and the tie-break decides.
template <class Sample>
void compareExactHalves(int peak, int valueStep, int diameter, bool d2, bool withPp) {
    std::vector<double> spatial(diameter * diameter);
    for (int i = 0; i < diameter; ++i)
        for (int j = 0; j < diameter; ++j) spatial[i * diameter + j] = std::ldexp(1.0, -((i + j) % 2));
    const HandTables t(spatial, diameter, d2 ? 2 * peak : peak,
                       [valueStep](int k) { return std::ldexp(1.0, -(std::abs(k) / valueStep % 2)); });
    std::mt19937 rng(static_cast<unsigned>(peak + diameter + d2));
    // Smaller at 16 bits, where every literal search clears 2^16 bins.
    const int W = peak > 1023 ? 12 : 24, H = peak > 1023 ? 10 : 18;
    TestPlane<Sample> src(W, H), pp(W, H);
    src.fillRandom(rng, 2);
    pp.fillRandom(rng, 2);
    for (TestPlane<Sample>* plane : {&src, &pp})
        for (int y = 0; y < plane->height(); ++y)
            for (int x = 0; x < plane->width(); ++x) plane->at(x, y) = static_cast<Sample>(plane->at(x, y) * valueStep);
    for (IsaLevel level : kAllIsaLevels) {
        if (!isaLevelRuns(level)) continue;
        for (int resType : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "peak " << peak << " d " << diameter << " d2 " << d2 << " pp "
                                              << withPp << " restype " << resType << " at " << isaLevelName(level));
            const int ties = expectMatchesLiteral(src, withPp ? pp : src, t.weights(), peak, d2, resType, false, level);
            EXPECT_GT(ties, 0);
        }
    }
}

TEST(MedianAgainstLiteral, ExactHalfTies) {
    // d = 9: deeper groups of eight binned by rank, side by side, their
    // counts sliding down the rows (without d2, whose weights of so many
    // samples seldom add up to an exact half).
    for (int diameter : {3, 5, 9}) {
        for (bool d2 : {false, true}) {
            if (diameter == 9 && d2) continue;
            for (bool withPp : {false, true}) {
                compareExactHalves<std::uint8_t>(255, 80, diameter, d2, withPp);
                compareExactHalves<std::uint16_t>(1023, 1, diameter, d2, withPp);
                compareExactHalves<std::uint16_t>(65535, 21000, diameter, d2, withPp);
            }
        }
    }
}

// Deeper planes whose windows span fewer values than a group's bins in
// some bands of rows and columns and all values elsewhere, so that
// neighbouring groups and successive rows switch between bins by distance
// from the lowest value and bins by counts (whose counts slide down the
// rows only while they stay current); the narrow bands reach 255 and 256
// values above their lowest, and at 10 bits lie at peak with samples past
// it.
template <class Sample>
void compareNarrowSpans(int peak, int narrowBase, int width, int height) {
    std::mt19937 rng(static_cast<unsigned>(peak));
    const int maxValue = peak < 65535 ? peak + peak / 8 : peak;
    const auto fill = [&](TestPlane<Sample>& plane) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool narrow = (y / 5) % 2 == 0 || x < 20;
                const int top = (y / 5) % 4 < 2 ? 255 : 256;
                int v = std::uniform_int_distribution<int>(0, maxValue)(rng);
                if (narrow) {
                    v = narrowBase + std::uniform_int_distribution<int>(0, top)(rng);
                    if (x % 16 == 0 && y % 3 == 0) v = narrowBase;
                    if (x % 16 == 8 && y % 3 == 1) v = narrowBase + top;
                }
                plane.at(x, y) = static_cast<Sample>(v);
            }
    };
    TestPlane<Sample> src(width, height), pp(width, height);
    fill(src);
    fill(pp);
    for (bool d2 : {false, true}) {
        const TestTables t(2, 2, 9, 3.0, peak / 4.0, 1.0, peak, d2);
        for (IsaLevel level : kAllIsaLevels) {
            if (!isaLevelRuns(level)) continue;
            for (bool withPp : {false, true})
                for (int resType : {1, 2}) {
                    SCOPED_TRACE(::testing::Message() << "peak " << peak << " d2 " << d2 << " pp " << withPp
                                                      << " restype " << resType << " at " << isaLevelName(level));
                    expectMatchesLiteral(src, withPp ? pp : src, t.weights(), peak, d2, resType, false, level);
                }
        }
    }
}

TEST(MedianAgainstLiteral, NarrowAndWideSpansSideBySide) {
    compareNarrowSpans<std::uint16_t>(1023, 1023 - 200, 56, 30);
    compareNarrowSpans<std::uint16_t>(1023, 300, 56, 30);
    compareNarrowSpans<std::uint16_t>(65535, 40000, 44, 22);
}

}  // namespace
}  // namespace lisselmark
