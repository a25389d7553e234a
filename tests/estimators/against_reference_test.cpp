// Every estimator on random planes against its plain reference, bit for bit:
// one table of cases (estimator x sample type x d2 x plane shape x level)
// and one comparison.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "weights/float_samples.h"
#include "estimators/mean/mean_plane.h"
#include "median_outputs.h"
#include "platform/isa_level.h"
#include "reference_float_walk.h"
#include "reference_walk.h"
#include "regression_forms.h"
#include "test_planes.h"

namespace lisselmark::test {
namespace {

enum Estimators : unsigned { kMean = 1, kMedians = 2, kRegression = 4 };

struct Case {
    unsigned estimators;  // which of the above run this case
    int bits;
    int width, height;
    int diameter;
    bool d2;
    bool withPp;
    int kernS, kernI;
    double sDev, iDev, cs;
    int patch;  // flat patches of patch x patch samples in both planes; 0: the source in 2 x 2 patches on every third
                // seed
};

const Case kCases[] = {
    {kMean | kRegression, 8, 32, 24, 5, false, false, 2, 2, 1.4, 7.0, 1.0, 0},
    {kMean | kRegression, 8, 32, 24, 5, true, false, 2, 2, 1.4, 7.0, 1.0, 0},
    {kMean | kRegression, 8, 6, 6, 5, true, true, 2, 2, 1.4, 30.0, 1.0, 0},  // d + 1 wide
    {kRegression, 8, 4, 2, 7, false, true, 2, 2, 1.4, 30.0, 1.0, 0},         // narrower than the window
    {kMean | kRegression, 8, 13, 9, 3, false, true, 4, 1, 2.0, 12.0, 2.0, 0},
    {kMean, 8, 40, 17, 9, true, false, 7, 5, 3.0, 40.0, 0.5, 0},
    {kRegression, 8, 30, 17, 9, true, false, 7, 5, 3.0, 40.0, 0.5, 0},
    {kMean | kRegression, 10, 23, 19, 5, false, true, 2, 2, 1.4, 7.0, 1.0, 0},
    {kMean | kRegression, 10, 23, 19, 7, true, true, 1, 3, 2.5, 20.0, 1.0, 0},
    {kMean | kRegression, 12, 16, 12, 3, true, false, 9, 6, 2.0, 50.0, 1.0, 0},
    {kMean | kRegression, 16, 21, 13, 5, false, false, 2, 2, 1.4, 7.0, 1.0, 0},
    {kMean | kRegression, 16, 21, 13, 5, true, true, 0, 4, 2.0, 9.0, 1.0, 0},
    {kMean | kRegression, 16, 12, 12, 11, true, false, 8, 8, 4.0, 3000.0, 1.0, 0},
    {kRegression, 8, 700, 6, 5, false, true, 2, 2, 1.4, 7.0, 1.0, 0},  // rows longer than the fit's batch
    {kMedians, 8, 32, 24, 5, false, false, 2, 2, 1.4, 7.0, 1.0, 1},
    {kMedians, 8, 32, 24, 5, true, true, 2, 1, 1.4, 30.0, 1.0, 3},
    {kMedians, 8, 6, 6, 5, true, true, 2, 3, 1.4, 20.0, 4.0, 1},  // d + 1 wide
    {kMedians, 8, 40, 17, 9, false, true, 7, 4, 3.0, 40.0, 2.0, 4},
    {kMedians, 10, 23, 19, 5, false, true, 2, 1, 1.4, 25.0, 1.0, 2},
    {kMedians, 10, 23, 19, 7, true, false, 1, 6, 2.5, 300.0, 1.0, 1},
    {kMedians, 12, 16, 12, 3, true, true, 9, 2, 2.0, 50.0, 3.0, 2},
    {kMedians, 16, 21, 13, 5, false, true, 2, 1, 1.4, 20.0, 1.0, 1},
    {kMedians, 16, 21, 13, 5, true, false, 2, 2, 1.4, 7.0, 1.0, 3},
    {kMedians, 16, 12, 12, 11, true, true, 8, 4, 4.0, 3000.0, 1.0, 1},
    // No spatial weight at the centre and a narrow cut-off intensity kernel:
    // neighbouring outputs fall on either side of the weight-sum floor.
    {kMedians, 8, 29, 14, 5, true, true, 0, 6, 1.4, 3.0, 1.0, 2},
    {kMedians, 16, 29, 14, 5, false, true, 0, 6, 1.4, 3.0, 1.0, 1},
    // d = 15: 225 window entries
    {kMedians, 8, 20, 18, 15, false, true, 2, 1, 4.0, 60.0, 2.0, 2},
    {kMedians, 10, 20, 18, 15, true, true, 2, 2, 4.0, 40.0, 1.0, 3},
    {kMedians, 16, 19, 17, 15, false, false, 1, 1, 5.0, 5000.0, 1.0, 1},
    // Wide enough for two groups side by side at d >= 9, whose ranks slide
    // down the interior rows: many equal values, samples past peak, 16-wide
    // groups at d = 13.
    {kMedians, 16, 26, 16, 9, false, true, 2, 1, 1.4, 20.0, 1.0, 2},
    {kMedians, 10, 25, 15, 9, true, false, 2, 2, 2.0, 30.0, 1.0, 1},
    {kMedians, 12, 30, 20, 13, false, true, 1, 1, 3.0, 200.0, 2.0, 3},
    // d = 25: more window samples than are ranked by counting
    {kMedians, 12, 30, 27, 25, true, true, 2, 1, 6.0, 80.0, 2.0, 2},
    // 8-bit rows wide enough for several groups of eight at d = 3, 7 and 11
    {kMedians, 8, 37, 9, 3, true, false, 2, 2, 1.4, 12.0, 1.0, 1},
    {kMedians, 8, 41, 12, 7, true, true, 2, 1, 2.0, 30.0, 1.0, 2},
    {kMedians, 8, 45, 14, 11, false, true, 7, 2, 3.0, 20.0, 3.0, 3},
    // Deeper groups of eight binned by the ranks of their values: at d = 11
    // the most keys the bins hold (pairs of groups and a single one, their
    // counts sliding down the rows), at d = 13 too many (groups of four).
    {kMedians, 16, 50, 20, 11, true, true, 2, 1, 3.0, 2000.0, 1.0, 2},
    {kMedians, 10, 43, 18, 11, false, false, 2, 2, 3.0, 60.0, 1.0, 1},
    {kMedians, 16, 40, 18, 13, true, false, 2, 2, 3.0, 2000.0, 1.0, 1},
    // Float planes (bits 32): 16-bit samples v stored as v / 65535.
    {kMedians, 32, 32, 24, 5, false, false, 2, 2, 1.4, 7.0, 1.0, 1},
    {kMedians, 32, 32, 24, 5, true, true, 2, 1, 1.4, 30.0, 1.0, 3},
    {kMedians, 32, 23, 19, 3, false, true, 2, 1, 1.4, 25.0, 1.0, 1},
    {kMedians, 32, 40, 17, 9, true, true, 7, 4, 3.0, 40.0, 2.0, 2},
    {kMedians, 32, 29, 14, 5, true, true, 0, 6, 1.4, 3.0, 1.0, 2},
    {kMedians, 32, 20, 18, 15, true, false, 2, 2, 4.0, 60.0, 1.0, 2},  // too many keys to rank by counting
    // Wide enough for groups whose ranks slide down the interior rows, at
    // d = 9 and with 16-wide groups at d = 13, with many equal values.
    {kMedians, 32, 26, 16, 9, false, true, 2, 1, 1.4, 20.0, 1.0, 2},
    {kMedians, 32, 25, 15, 9, true, false, 2, 2, 2.0, 30.0, 1.0, 1},
    {kMedians, 32, 30, 20, 13, false, true, 1, 1, 3.0, 200.0, 2.0, 3},
    // Groups of eight by rank at their largest diameter, paired and single.
    {kMedians, 32, 50, 20, 11, true, true, 2, 1, 3.0, 30.0, 1.0, 2},
};

struct Param {
    int index;  // into kCases
    Estimators estimator;
    IsaLevel level;
};

const char* estimatorName(Estimators e) { return e == kMean ? "mean" : e == kMedians ? "medians" : "regression"; }

void PrintTo(const Param& p, std::ostream* os) {
    const Case& c = kCases[p.index];
    *os << estimatorName(p.estimator) << " at " << isaLevelName(p.level) << ": "
        << (c.bits == 32 ? std::string("float") : std::to_string(c.bits) + " bits") << ", " << c.width << "x"
        << c.height << ", d " << c.diameter << (c.d2 ? ", d2" : "") << (c.withPp ? ", ppclip" : "") << ", kernels "
        << c.kernS << "/" << c.kernI << ", patch " << c.patch;
}

// Each case for each estimator it names, at every level (their kernels
// differ by level).
std::vector<Param> allParams() {
    std::vector<Param> params;
    for (int n = 0; n < static_cast<int>(std::size(kCases)); ++n)
        for (Estimators e : {kMean, kMedians, kRegression}) {
            if (!(kCases[n].estimators & e)) continue;
            for (IsaLevel level : kAllIsaLevels) params.push_back({n, e, level});
        }
    return params;
}

// One production output and the reference output it must equal.
template <class Sample>
struct Comparison {
    std::string what;
    TestPlane<Sample> got;
    TestPlane<Sample> expected;
};

template <class Sample>
std::vector<Comparison<Sample>> outputs(const Param& p, const TestPlane<Sample>& src, const TestPlane<Sample>& centre,
                                        int peak) {
    const Case& c = kCases[p.index];
    const int W = c.width, H = c.height;
    std::vector<Comparison<Sample>> all;
    if (p.estimator == kMean) {
        const TestTables t(c.kernS, c.kernI, c.diameter, c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);
        Comparison<Sample> mean{"mean", TestPlane<Sample>(W, H), TestPlane<Sample>(W, H)};
        const MeanKernels& kernels = meanKernelsFor(p.level);
        if (c.d2)
            filterPlaneMean<Sample, true>(makeJob(src, centre, mean.got, t), kernels);
        else
            filterPlaneMean<Sample, false>(makeJob(src, centre, mean.got, t), kernels);
        const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, c.diameter, peak, c.d2};
        reference::referencePlane(src.view(), centre.view(), mean.expected.mutableView(), rt, reference::referenceMean);
        all.push_back(std::move(mean));
    } else if (p.estimator == kRegression) {
        // One estimator serves two planes of different diameters, the larger
        // second, as in a frame call; in both of the filter's forms.
        const int diameters[] = {3, c.diameter};
        for (bool lanes : {false, true}) {
            RegressionForms regression(peak, p.level, lanes);
            for (int diameter : diameters) {
                const TestTables t(c.kernS, c.kernI, diameter, c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);
                Comparison<Sample> fit{std::string("regression, d ") + std::to_string(diameter) +
                                           (lanes ? ", four outputs at a time" : ", on the walk"),
                                       TestPlane<Sample>(W, H), TestPlane<Sample>(W, H)};
                regression.filter(makeJob(src, centre, fit.got, t), c.d2);
                const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, diameter, peak, c.d2};
                reference::referencePlane(
                    src.view(), centre.view(), fit.expected.mutableView(), rt,
                    [&](const reference::Window& win) { return referenceRegression(win, diameter, peak); });
                all.push_back(std::move(fit));
            }
        }
    }
    return all;
}

template <class Sample>
void compareWithReference(const Param& p, unsigned seed) {
    const Case& c = kCases[p.index];
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    const int peak = c.bits == 32 ? kFloatPeak : (1 << c.bits) - 1;
    std::mt19937 rng(seed);
    TestPlane<Sample> src(c.width, c.height), pp(c.width, c.height);
    // 9- to 15-bit planes also hold samples past peak.
    const int maxValue = c.bits < 16 && c.bits > 8 ? std::min(65535, peak + peak / 8) : peak;
    src.fillRandom(rng, maxValue, c.patch > 0 ? c.patch : seed % 3 == 0 ? 2 : 1);
    pp.fillRandom(rng, maxValue, c.patch > 0 ? c.patch : 1);
    const TestPlane<Sample>& centre = c.withPp ? pp : src;

    if constexpr (std::is_floating_point_v<Sample>) {
        // Float medians against the plain float reference.
        const TestTables t(c.kernS, c.kernI, c.diameter, c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);
        const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, c.diameter, peak, c.d2};
        for (TestPlane<float>* plane : {&src, &pp})
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) plane->at(x, y) = plane->at(x, y) / 65535.0f;
        for (int resType : {1, 2}) {
            TestPlane<float> got(c.width, c.height), expected(c.width, c.height);
            runMedian(makeJob(src, centre, got, t), resType, c.d2, p.level);
            reference::referenceFloatPlane(
                src.view(), centre.view(), expected.mutableView(), rt, [&](const reference::FloatWindow& w) {
                    return reference::referenceFloatMedian(w, resType == 2, reference::literalCentreBonus(rt));
                });
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(got.at(x, y), expected.at(x, y)) << "restype " << resType << " at " << x << "," << y;
        }
    } else {
        if (p.estimator == kMedians) {
            // The median against the sparse-histogram and the literal references.
            const TestTables t(c.kernS, c.kernI, c.diameter, c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);
            for (int resType : {1, 2}) {
                SCOPED_TRACE(::testing::Message() << "restype " << resType);
                expectMatchesLiteral(src, centre, t.weights(), peak, c.d2, resType, true, p.level);
            }
            return;
        }
        for (const Comparison<Sample>& out : outputs(p, src, centre, peak))
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(out.got.at(x, y), out.expected.at(x, y)) << out.what << " at " << x << "," << y;
    }
}

class AgainstReference : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (!isaLevelRuns(GetParam().level))
            GTEST_SKIP() << "this machine or build lacks the " << isaLevelName(GetParam().level) << " level";
    }
};

TEST_P(AgainstReference, BitIdentical) {
    const Param& p = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        if (kCases[p.index].bits == 32)
            compareWithReference<float>(p, seed);
        else if (kCases[p.index].bits == 8)
            compareWithReference<std::uint8_t>(p, seed);
        else
            compareWithReference<std::uint16_t>(p, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AgainstReference, ::testing::ValuesIn(allParams()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(estimatorName(info.param.estimator)) + "_" +
                                    std::to_string(info.param.index) + "_" + isaLevelName(info.param.level);
                         });

}  // namespace
}  // namespace lisselmark::test
