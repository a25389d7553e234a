// The weighted mean at every level this machine runs gives the scalar walk's
// output and the reference's, bit for bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "estimators/mean/mean_plane.h"
#include "reference_walk.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::TestPlane;
using test::TestTables;

struct PlaneCase {
    int bits;
    bool d2;
    int diameter;
    int interiorWidth;  // plane width minus the two border stretches
    int height;
    bool ownCentre;  // a separate pre-processed plane supplies the centres
    int patch;       // flat patches of this size, so that equal values meet
    bool abovePeak;  // 9 to 15 bits: some samples above peak in the 16-bit storage
    int kernS, kernI;
    double sDev, iDev, cs;  // iDev in 8-bit units, scaled by peak / 255
    int maxValue = 0;       // the largest sample drawn; 0: peak (or above it, with abovePeak)
};

std::string describe(const PlaneCase& c) {
    std::ostringstream s;
    s << c.bits << " bits, d2 " << c.d2 << ", d " << c.diameter << ", " << (c.interiorWidth + c.diameter - 1) << "x"
      << c.height << ", own centre " << c.ownCentre << ", patch " << c.patch << ", above peak " << c.abovePeak
      << ", kerns " << c.kernS << " sdev " << c.sDev << ", kerni " << c.kernI << " idev " << c.iDev << ", cs " << c.cs;
    return s.str();
}

// Whether the level's vector kernel ran.
template <class Sample>
bool runMean(const PlaneJob<Sample>& job, bool d2, IsaLevel level) {
    const MeanKernels& kernels = meanKernelsFor(level);
    return d2 ? filterPlaneMean<Sample, true>(job, kernels) : filterPlaneMean<Sample, false>(job, kernels);
}

// Runs `level`, the scalar walk and the reference on one random plane and
// expects the same samples from all three; returns whether a vector kernel ran.
template <class Sample>
bool expectSameAsScalarAndReference(IsaLevel level, const PlaneCase& c, unsigned seed) {
    SCOPED_TRACE(describe(c) + ", seed " + std::to_string(seed));
    const int peak = (1 << c.bits) - 1;
    const int width = c.interiorWidth + c.diameter - 1;
    std::mt19937 rng(seed);
    TestPlane<Sample> src(width, c.height), pp(width, c.height);
    const int maxValue = c.maxValue > 0                             ? c.maxValue
                         : c.bits > 8 && c.bits < 16 && c.abovePeak ? peak + peak / 4
                                                                    : peak;
    src.fillRandom(rng, maxValue, c.patch);
    pp.fillRandom(rng, maxValue, c.patch);
    const TestPlane<Sample>& centre = c.ownCentre ? pp : src;
    const TestTables tables(c.kernS, c.kernI, c.diameter, c.sDev, c.iDev * peak / 255.0, c.cs, peak, c.d2);

    TestPlane<Sample> viaPath(width, c.height), viaScalar(width, c.height), viaReference(width, c.height);
    const bool ran = runMean(test::makeJob(src, centre, viaPath, tables), c.d2, level);
    runMean(test::makeJob(src, centre, viaScalar, tables), c.d2, IsaLevel::Scalar);
    const reference::Tables rt{tables.spatial.get(), tables.weights().diffCentre, c.diameter, peak, c.d2};
    reference::referencePlane(src.view(), centre.view(), viaReference.mutableView(), rt, reference::referenceMean);

    int mismatches = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (viaPath.at(x, y) == viaScalar.at(x, y) && viaScalar.at(x, y) == viaReference.at(x, y)) continue;
            if (++mismatches <= 3)
                ADD_FAILURE() << "at " << x << "," << y << ": " << isaLevelName(level) << " " << +viaPath.at(x, y)
                              << ", scalar " << +viaScalar.at(x, y) << ", reference " << +viaReference.at(x, y);
        }
    }
    EXPECT_EQ(mismatches, 0);
    return ran;
}

bool expectSame(IsaLevel level, const PlaneCase& c, unsigned seed) {
    return c.bits == 8 ? expectSameAsScalarAndReference<std::uint8_t>(level, c, seed)
                       : expectSameAsScalarAndReference<std::uint16_t>(level, c, seed);
}

// Whether a vector kernel runs on a plane of this shape: it needs a middle
// stretch of at least one vector.
bool expectVector(IsaLevel level, const PlaneCase& c) {
    const int lanes = meanKernelsFor(level).lanes;
    return lanes > 0 && c.interiorWidth >= lanes;
}

class MeanPaths : public ::testing::TestWithParam<IsaLevel> {
protected:
    void SetUp() override {
        if (!isaLevelRuns(GetParam()))
            GTEST_SKIP() << "this machine or build lacks the " << isaLevelName(GetParam()) << " level";
    }
};

TEST_P(MeanPaths, RandomPlanesMatchScalarAndReference) {
    const IsaLevel level = GetParam();
    // Interiors of 2 (a plane d + 1 wide), one vector at each level, one
    // vector and a remainder, two vectors, and longer rows that are no
    // multiple of a vector.
    const int interiorWidths[] = {2, 4, 7, 8, 13, 16, 19, 30};
    unsigned seed = 1;
    for (int bits : {8, 10, 16}) {
        for (bool d2 : {false, true}) {
            for (int d = 3; d <= 15; d += 2) {
                for (int interiorWidth : interiorWidths) {
                    // Kernels vary from case to case; the intensity deviation
                    // stays wide enough that most windows mix many values.
                    const PlaneCase c{bits,
                                      d2,
                                      d,
                                      interiorWidth,
                                      d + 3,
                                      seed % 2 == 0,
                                      1 + static_cast<int>(seed % 3),
                                      seed % 3 != 0,
                                      static_cast<int>(seed % 10),
                                      static_cast<int>((seed / 3) % 10),
                                      d / 2.5,
                                      40.0,
                                      seed % 4 == 0 ? 2.0 : 1.0};
                    EXPECT_EQ(expectSame(level, c, seed), expectVector(level, c)) << describe(c);
                    ++seed;
                }
            }
        }
    }
}

// Windows larger than 15 x 15, where d2 keeps only part of the first half's
// weights for the second half.
TEST_P(MeanPaths, LargeWindowsMatchScalarAndReference) {
    const IsaLevel level = GetParam();
    unsigned seed = 50;
    for (int bits : {8, 16}) {
        for (bool d2 : {false, true}) {
            for (int d : {17, 23}) {
                const PlaneCase c{bits, d2, d, 9, d + 2, seed % 2 == 0, 1, false, 2, 2, d / 3.0, 60.0, 1.0};
                EXPECT_EQ(expectSame(level, c, seed), expectVector(level, c)) << describe(c);
                ++seed;
            }
        }
    }
}

// Planes that are their own reference, wide enough that the rows with full
// windows are taken in several column strips (the last overlapping the one
// before) and tall enough that the weights kept for the last rows wrap
// around; some tables make sums NaN or zero, and narrow ranges of values put
// differences on both sides of the few a kernel may hold in registers (with
// d2 too).
TEST_P(MeanPaths, WideSelfReferencedPlanesMatchScalarAndReference) {
    const IsaLevel level = GetParam();
    struct Wide {
        int bits, diameter, interiorWidth, patch;
        bool abovePeak;
        int kernS, kernI;
        double sDev, iDev, cs;
        int maxValue = 0;  // 0: peak
        bool d2 = false;
    };
    const Wide cases[] = {
        {8, 3, 1061, 1, false, 2, 2, 1.4, 7.0, 1.0},  // all values near distinct
        {8, 5, 331, 4, false, 2, 2, 1.4, 7.0, 1.0},   // flat patches: many equal values
        {8, 7, 141, 1, false, 1, 4, 2.5, 40.0, 2.0},
        {8, 9, 157, 2, false, 0, 6, 4.0, 3.0, 0.0},   // narrow cut-off, no centre weight
        {8, 5, 203, 3, false, 2, 2, 0.0, 10.0, 1.0},  // spatial centre NaN: every sum NaN
        {8, 5, 203, 3, false, 2, 9, 1.5, 0.0, 1.0},   // only equal values weigh
        {10, 5, 259, 1, true, 2, 2, 1.4, 7.0, 1.0},   // samples above peak read as peak
        {16, 5, 259, 2, false, 3, 5, 1.0, 200.0, 1.0},
        {16, 9, 121, 1, true, 2, 2, 3.0, 40.0, 1.0},
        {8, 5, 331, 1, false, 2, 2, 1.4, 7.0, 1.0, 40},
        {8, 3, 1061, 2, false, 1, 5, 1.0, 30.0, 1.0, 70},
        {8, 5, 203, 1, false, 2, 2, 1.4, 7.0, 1.0, 24, true},
        {8, 9, 157, 2, false, 2, 4, 3.0, 20.0, 1.0, 40, true},
    };
    unsigned seed = 300;
    for (const Wide& w : cases) {
        const PlaneCase c{w.bits,      w.d2,    w.diameter, w.interiorWidth, 3 * w.diameter, false, w.patch,
                          w.abovePeak, w.kernS, w.kernI,    w.sDev,          w.iDev,         w.cs,  w.maxValue};
        EXPECT_EQ(expectSame(level, c, seed), expectVector(level, c)) << describe(c);
        ++seed;
    }
}

// Tables that make some or all weight sums zero, NaN or infinite: the
// fallback to the source sample and the declined quotients must agree too.
TEST_P(MeanPaths, DegenerateWeightsMatchScalarAndReference) {
    const IsaLevel level = GetParam();
    struct Tables {
        int kernS, kernI;
        double sDev, iDev, cs;
    };
    const Tables degenerate[] = {
        {2, 2, 0.0, 10.0, 1.0},  // spatial centre NaN: every sum NaN
        {3, 2, 0.0, 10.0, 1.0},  // spatial centre infinite: inf / inf
        {2, 8, 1.5, 0.0, 1.0},   // box of width 0: infinite at difference 0, 0 elsewhere
        {2, 9, 1.5, 0.0, 1.0},   // only equal values weigh; d2 pairs often sum to 0
        {2, 3, 1.5, 0.0, 0.0},   // infinite at difference 0, 1 / x elsewhere, no centre
        {4, 4, 0.0, 0.0, 1.0},   // 2 / x^2 with an infinite centre in both tables
        {2, 6, 1.5, 2.0, 1.0},   // narrow cut-off: windows with nothing near the centre
        {0, 2, 1.0, 5.0, 3.0},   // spatial weight 0 at the centre
    };
    unsigned seed = 100;
    for (const Tables& t : degenerate) {
        for (int bits : {8, 12, 16}) {
            for (bool d2 : {false, true}) {
                for (int d : {3, 5, 7}) {
                    for (bool ownCentre : {false, true}) {
                        const PlaneCase c{bits, d2,      d,       11,     d + 4,  ownCentre, 3,
                                          true, t.kernS, t.kernI, t.sDev, t.iDev, t.cs};
                        EXPECT_EQ(expectSame(level, c, seed), expectVector(level, c)) << describe(c);
                        ++seed;
                    }
                }
            }
        }
    }
}

// One sample above peak anywhere in a 10-bit plane is read as peak, however
// the plane's rows split into vector-sized blocks.
TEST_P(MeanPaths, LoneSampleAbovePeakIsReadAsPeak) {
    const int width = 37, height = 9, peak = 1023;
    const TestTables tables(2, 2, 5, 1.4, 7.0 * peak / 255.0, 1.0, peak, false);
    std::mt19937 rng(9);
    for (const auto& [x, y] : {std::pair{0, 0}, {15, 4}, {16, 2}, {31, 8}, {32, 3}, {36, 5}}) {
        TestPlane<std::uint16_t> src(width, height), viaPath(width, height), viaScalar(width, height);
        src.fillRandom(rng, peak);
        src.at(x, y) = 60000;
        runMean(test::makeJob(src, src, viaPath, tables), false, GetParam());
        runMean(test::makeJob(src, src, viaScalar, tables), false, IsaLevel::Scalar);
        EXPECT_TRUE(viaPath.samePixels(viaScalar)) << "above peak at " << x << "," << y;
    }
}

// One sample 31 or 32 steps away from a flat 8-bit plane, in every column:
// the pairs it takes part in sit just inside or just outside the entries a
// level may hold in registers, in whichever vector of columns, column strip
// or block of columns looked at together the sample falls (the narrower
// widths make a last vector straddle two blocks of 64 columns).
TEST_P(MeanPaths, LoneDistantSampleInEveryColumnMatchesScalar) {
    for (const auto& [d, width] : {std::pair{5, 72}, {5, 220}, {9, 76}, {9, 220}}) {
        const int height = 2 * d + 1;
        const TestTables tables(2, 2, d, 2.0, 12.0, 1.0, 255, false);
        for (int step : {31, 32}) {
            for (int x = 0; x < width; ++x) {
                TestPlane<std::uint8_t> src(width, height), viaPath(width, height), viaScalar(width, height);
                src.fill(100);
                src.at(x, d) = static_cast<std::uint8_t>(100 + step);
                runMean(test::makeJob(src, src, viaPath, tables), false, GetParam());
                runMean(test::makeJob(src, src, viaScalar, tables), false, IsaLevel::Scalar);
                EXPECT_TRUE(viaPath.samePixels(viaScalar)) << "d " << d << ", step " << step << " at column " << x;
            }
        }
    }
}

// On a checkerboard of values 33 apart, where every vector of columns holds
// pairs beyond 32 steps, one sample 63 or 64 steps from the low squares (30
// or 31 from the high) in every column: its pairs sit just inside or just
// outside the 64 entries a level may hold in registers for such rows.
TEST_P(MeanPaths, WideDistantSampleOnCheckerboardMatchesScalar) {
    for (const auto& [d, width] : {std::pair{3, 72}, {5, 72}, {5, 220}, {9, 76}}) {
        const int height = 2 * d + 1;
        const TestTables tables(2, 2, d, 2.0, 20.0, 1.0, 255, false);
        for (int step : {63, 64}) {
            for (int x = 0; x < width; ++x) {
                TestPlane<std::uint8_t> src(width, height), viaPath(width, height), viaScalar(width, height);
                for (int j = 0; j < height; ++j)
                    for (int i = 0; i < width; ++i) src.at(i, j) = static_cast<std::uint8_t>((i + j) % 2 ? 133 : 100);
                src.at(x, d) = static_cast<std::uint8_t>(100 + step);
                runMean(test::makeJob(src, src, viaPath, tables), false, GetParam());
                runMean(test::makeJob(src, src, viaScalar, tables), false, IsaLevel::Scalar);
                EXPECT_TRUE(viaPath.samePixels(viaScalar)) << "d " << d << ", step " << step << " at column " << x;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, MeanPaths, ::testing::ValuesIn(kAllIsaLevels),
                         [](const ::testing::TestParamInfo<IsaLevel>& info) {
                             return std::string(isaLevelName(info.param));
                         });

}  // namespace
}  // namespace lisselmark
