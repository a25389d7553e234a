// Float planes through the production walk and estimators, against the plain
// float reference, bit for bit: ordinary content, and content full of NaN,
// infinities, huge and tiny magnitudes, negative values, signed zeros and
// differences that fall exactly halfway between two table indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "float_median_estimator.h"
#include "weights/float_samples.h"
#include "estimators/lane_walk.h"
#include "estimators/mean/mean_plane.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_plane.h"
#include "estimators/median/median_weight_group.h"
#include "estimators/plane_walk.h"
#include "estimators/fit/regression_estimator.h"
#include "estimators/fit/regression_plane.h"
#include "reference_float_walk.h"
#include "estimators/fit/fit_kernels.h"
#include "reference_median.h"
#include "test_planes.h"

namespace lisselmark {
namespace {

using test::TestPlane;
using test::TestTables;

std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

enum class Content { Ordinary, Adversarial, Ties };

// Ordinary: v / 65535 for random 16-bit v, in flat patches now and then.
// Adversarial: a mix of everything a float plane can hold. Ties: multiples
// of 0.5 / 65535 and of 0.5, whose differences scale to k + 0.5 exactly, and
// a pair whose difference scales to 0.5 exactly.
void fillPlane(TestPlane<float>& plane, Content content, std::mt19937& rng) {
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {std::numeric_limits<float>::quiet_NaN(),
                             inf,
                             -inf,
                             std::numeric_limits<float>::max(),
                             -std::numeric_limits<float>::max(),
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::denorm_min(),
                             -0.0f,
                             0.0f,
                             1.0f,
                             -0.5f,
                             3.0f,
                             1e-6f};
    std::uniform_int_distribution<int> word(0, 65535);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<float> wide(-2.0f, 3.0f);
    for (int y = 0; y < plane.height(); ++y) {
        for (int x = 0; x < plane.width(); ++x) {
            float v = static_cast<float>(word(rng)) / 65535.0f;
            const int p = pick(rng);
            if (content == Content::Adversarial) {
                if (p < 15)
                    v = special[static_cast<std::size_t>(p) % std::size(special)];
                else if (p < 35)
                    v = wide(rng);
                else if (p < 50)
                    v = v - 0.5f;  // chroma around 0
                else if (p < 60 && x > 0)
                    v = plane.at(x - 1, y);  // equal neighbours
            } else if (content == Content::Ties) {
                // The last two differ by a double that scales to 0.5 exactly.
                v = p < 45   ? static_cast<float>(word(rng) % 16) * 0.5f
                    : p < 90 ? static_cast<float>(word(rng) % 64) * (0.5f / 65535.0f)
                    : p < 95 ? 0x1.0001p-17f
                             : -0x1.0001p-49f;
            } else if (p < 30 && x > 0) {
                v = plane.at(x - 1, y);
            }
            plane.at(x, y) = v;
        }
    }
}

struct TableCase {
    const char* name;
    int kernS, kernI;
    double sDev, iDev, cs;
};

const TableCase kTables[] = {
    {"defaults", 2, 2, 1.4, 7.0 * 65535 / 255, 1.0},
    {"wide intensity, heavy centre", 2, 1, 2.0, 30000.0, 3.0},
    {"cut-off kernels", 6, 5, 2.5, 2000.0, 0.5},
};

struct Shape {
    int width, height, diameter;
};

// Larger windows than planes would allow at creation are not tried; d + 1
// wide planes give the narrowest middle stretch.
// The vector paths need a middle stretch of at least 4 (8 x 9 at d 7 has
// 2): 4 wide, and wider with a last group that overlaps the one before; 8
// and more for two groups at once, then one, then single outputs.
// d 13: more keys than are counted without a level's kernel.
const Shape kShapes[] = {{13, 9, 3}, {12, 10, 5}, {8, 9, 7}, {14, 12, 9}, {15, 11, 5}, {22, 12, 9}, {18, 15, 13}};

using Estimate = std::function<std::optional<double>(const reference::FloatWindow&)>;

Estimate referenceFor(int resType, const reference::Tables& t) {
    switch (resType) {
    case 1:
    case 2:
        return [t, resType](const reference::FloatWindow& w) {
            return reference::referenceFloatMedian(w, resType == 2, reference::literalCentreBonus(t));
        };
    case 3:
        return [d = t.diameter](const reference::FloatWindow& w) { return reference::referenceFloatRegression(w, d); };
    default: return reference::referenceFloatMean;
    }
}

// The path a run takes: the mean's or the fit's level; for the medians and
// the fit the walk, or the plane routine (the medians' weights formed by the
// kernels of a level).
struct Path {
    IsaLevel mean = IsaLevel::Scalar;
    IsaLevel fit = IsaLevel::Scalar;
    bool planes = false;
    IsaLevel median = IsaLevel::Scalar;
};

template <bool D2>
void runProduction(int resType, const PlaneJob<float>& job, Path path) {
    const EstimatorSettings settings{resType, kFloatPeak};
    if (resType == 0) {
        filterPlaneMean<float, D2>(job, meanKernelsFor(path.mean));
    } else if (resType == 3) {
        const EstimatorSettings fit{resType, kFloatPeak, &fitKernelsFor(path.fit), &medianKernelsFor(path.fit)};
        if (path.planes) {
            RegressionPlanes(fit).filterPlane<float, D2>(job);
        } else {
            RegressionEstimator regression(fit);
            walkPlane<float, D2>(job, regression);
        }
    } else if (path.planes) {
        MedianPlanes(EstimatorSettings{resType, kFloatPeak, nullptr, &medianKernelsFor(path.median)})
            .filterPlane<float, D2>(job);
    } else {
        FloatMedianEstimator median(settings);
        walkPlane<float, D2>(job, median);
    }
}

// Every path of the estimator that this build and processor can run.
std::vector<Path> pathsOf(int resType) {
    std::vector<Path> paths;
    if (resType == 0) {
        for (IsaLevel mean : runnableIsaLevels()) paths.push_back({mean, IsaLevel::Scalar});
    } else if (resType == 3) {
        for (IsaLevel fit : runnableIsaLevels()) {
            paths.push_back({IsaLevel::Scalar, fit});
            paths.push_back({IsaLevel::Scalar, fit, true});
        }
    } else {
        paths.push_back({});
        for (IsaLevel median : runnableIsaLevels()) paths.push_back({IsaLevel::Scalar, IsaLevel::Scalar, true, median});
    }
    return paths;
}

TEST(FloatWalk, EveryEstimatorMatchesTheReference) {
    std::mt19937 rng(16);
    int compared = 0;
    for (Content content : {Content::Ordinary, Content::Adversarial, Content::Ties}) {
        for (const Shape& shape : kShapes) {
            TestPlane<float> src(shape.width, shape.height), pp(shape.width, shape.height);
            fillPlane(src, content, rng);
            fillPlane(pp, content, rng);
            for (bool withPp : {false, true}) {
                const TestPlane<float>& centres = withPp ? pp : src;
                for (const TableCase& tc : kTables) {
                    for (bool d2 : {false, true}) {
                        const TestTables t(tc.kernS, tc.kernI, shape.diameter, tc.sDev, tc.iDev, tc.cs, kFloatPeak, d2);
                        const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, shape.diameter, kFloatPeak,
                                                   d2};
                        for (int resType = 0; resType <= 3; ++resType) {
                            TestPlane<float> expected(shape.width, shape.height);
                            reference::referenceFloatPlane(src.view(), centres.view(), expected.mutableView(), rt,
                                                           referenceFor(resType, rt));
                            for (const Path& path : pathsOf(resType)) {
                                TestPlane<float> out(shape.width, shape.height);
                                const PlaneJob<float> job = test::makeJob(src, centres, out, t);
                                if (d2)
                                    runProduction<true>(resType, job, path);
                                else
                                    runProduction<false>(resType, job, path);
                                for (int y = 0; y < shape.height; ++y)
                                    for (int x = 0; x < shape.width; ++x)
                                        ASSERT_EQ(bitsOf(out.at(x, y)), bitsOf(expected.at(x, y)))
                                            << "content " << static_cast<int>(content) << ", " << tc.name
                                            << ", restype " << resType << ", d2 " << d2 << ", ppclip " << withPp
                                            << ", d " << shape.diameter << ", mean level " << isaLevelName(path.mean)
                                            << ", fit level " << isaLevelName(path.fit) << ", planes " << path.planes
                                            << ", median level " << isaLevelName(path.median) << ", at " << x << ","
                                            << y << ": " << out.at(x, y) << " against " << expected.at(x, y);
                                ++compared;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// The mean's kernels on planes wide enough to be split into column strips,
// with finite samples whose magnitudes lie close together (16-bit steps and
// half steps, whose differences tie) or far apart (tiny and huge values
// among them, where a difference of three samples is not exact in double).
TEST(FloatWalk, MeanKernelsMatchTheReferenceOnWidePlanes) {
    std::mt19937 rng(1600);
    std::uniform_int_distribution<int> word(0, 65535), pick(0, 99);
    const int width = 1500, height = 10;
    for (bool spread : {false, true}) {
        TestPlane<float> src(width, height), pp(width, height);
        for (TestPlane<float>* plane : {&src, &pp})
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int p = pick(rng);
                    float v = static_cast<float>(word(rng)) * (p < 50 ? 0.5f / 65535.0f : 1.0f / 65535.0f);
                    if (spread && p < 10) v = static_cast<float>(word(rng)) * 1e-30f;
                    if (spread && p >= 90) v = static_cast<float>(word(rng) - 32768) * 8.0f;
                    plane->at(x, y) = v;
                }
        for (int d : {3, 5, 9, 11}) {
            for (bool d2 : {false, true}) {
                const TestTables t(2, 2, d, 1.4, 7.0 * 65535 / 255, 1.0, kFloatPeak, d2);
                const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, d, kFloatPeak, d2};
                for (bool withPp : {false, true}) {
                    const TestPlane<float>& centres = withPp ? pp : src;
                    TestPlane<float> expected(width, height);
                    reference::referenceFloatPlane(src.view(), centres.view(), expected.mutableView(), rt,
                                                   reference::referenceFloatMean);
                    for (IsaLevel level : runnableIsaLevels()) {
                        TestPlane<float> out(width, height);
                        const PlaneJob<float> job = test::makeJob(src, centres, out, t);
                        if (d2)
                            runProduction<true>(0, job, Path{level});
                        else
                            runProduction<false>(0, job, Path{level});
                        for (int y = 0; y < height; ++y)
                            for (int x = 0; x < width; ++x)
                                ASSERT_EQ(bitsOf(out.at(x, y)), bitsOf(expected.at(x, y)))
                                    << "spread " << spread << ", d " << d << ", d2 " << d2 << ", ppclip " << withPp
                                    << ", level " << isaLevelName(level) << ", at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// With d2, 2c - n - m rounds differently from 2c - m - n when the samples'
// magnitudes lie far apart: c = 1000, n = 1999.5 and m = 2^-50 give 0.5 -
// 2^-50 one way (index 32767) and 0.5 the other (32768, a tie), so a tap and
// its mirrored partner get different weights.
TEST(FloatWalk, MirroredPartnersWhoseDifferencesRoundApart) {
    const int width = 20, height = 5;
    TestPlane<float> src(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) src.at(x, y) = 1000.0f;
    for (int x = 2; x < width - 2; x += 3) {
        src.at(x - 1, 1) = 1999.5f;
        src.at(x + 1, 3) = std::ldexp(1.0f, -50);
    }
    const TestTables t(2, 1, 3, 1.4, 30000.0, 1.0, kFloatPeak, true);
    const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, 3, kFloatPeak, true};
    TestPlane<float> expected(width, height);
    reference::referenceFloatPlane(src.view(), src.view(), expected.mutableView(), rt, reference::referenceFloatMean);
    for (IsaLevel level : runnableIsaLevels()) {
        TestPlane<float> out(width, height);
        runProduction<true>(0, test::makeJob(src, src, out, t), Path{level});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(bitsOf(out.at(x, y)), bitsOf(expected.at(x, y)))
                    << "level " << isaLevelName(level) << ", at " << x << "," << y;
    }
}

// The medians' weight kernels of every level, weight for weight and sum for
// sum against the float rule (a tie rounded the wrong way moves a weight by
// one table entry, which a median rarely shows).
TEST(FloatWalk, MedianWeightKernelsGiveTheRuleWeights) {
    std::mt19937 rng(17);
    int compared = 0;
    for (IsaLevel level : runnableIsaLevels()) {
        const MedianKernels& kernels = medianKernelsFor(level);
        for (Content content : {Content::Ordinary, Content::Adversarial, Content::Ties}) {
            for (const Shape& shape : kShapes) {
                const int W = shape.width, H = shape.height, d = shape.diameter, r = d / 2;
                TestPlane<float> src(W, H), pp(W, H), unused(W, H);
                fillPlane(src, content, rng);
                fillPlane(pp, content, rng);
                const TableCase& tc = kTables[compared % std::size(kTables)];
                for (bool d2 : {false, true}) {
                    const TestTables t(tc.kernS, tc.kernI, d, tc.sDev, tc.iDev, tc.cs, kFloatPeak, d2);
                    const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, d, kFloatPeak, d2};
                    const PlaneJob<float> job = test::makeJob(src, pp, unused, t);
                    for (int y = 0; y < H; ++y) {
                        const RowSpan span = rowSpan(y, H, r);
                        const bool interior = y >= r && y <= H - r - 1;
                        const IndexForm form = !d2        ? IndexForm::Plain
                                                     : interior ? IndexForm::Mirrored
                                                                : IndexForm::Doubled;
                        // The kernels without tests for samples that are not
                        // finite, too, where the planes have none.
                        const bool finite = content != Content::Adversarial;
                        const MedianKernels::FloatWeightKernel kernel =
                            kernels.weightsFloat[finite && y % 2 == 1][static_cast<int>(form)];
                        if (!kernel) continue;
                        // Lane l's weight of the sample in row k, column c of the
                        // union of the windows (lane l's window column c - l).
                        const int width = d + kMedianGroup - 1;
                        const auto at = [&](int k, int c, int l) {
                            return static_cast<std::size_t>((k * width + c) * kMedianGroup + l);
                        };
                        for (int x = r; x + kMedianGroup <= W - r; ++x) {
                            float centres[kMedianGroup];
                            for (int l = 0; l < kMedianGroup; ++l) centres[l] = pp.at(x + l, y);
                            std::vector<double> keyed(at(span.rows, 0, 0), std::numeric_limits<double>::quiet_NaN());
                            double sums[kMedianGroup];
                            kernel(medianWeightGroup(job, x, span, centres, interior), keyed.data(), sums);
                            // The rule's weights, +0.0 for a sample left out or
                            // outside a lane's window.
                            std::vector<double> expected(keyed.size(), 0.0);
                            double expectedSums[kMedianGroup] = {};
                            for (int l = 0; l < kMedianGroup; ++l) {
                                if (!std::isfinite(centres[l])) continue;
                                const reference::FloatWindow win =
                                    reference::gatherFloatWindow(src.view(), pp.view(), rt, x + l, y);
                                for (const reference::FloatWindowSample& s : win.samples)
                                    expected[at(s.i - span.firstRow, s.j + l, l)] = s.w;
                                expectedSums[l] = win.weightSum;
                            }
                            const auto where = [&] {
                                return ::testing::Message()
                                       << isaLevelName(level) << ", content " << static_cast<int>(content) << ", d "
                                       << d << ", d2 " << d2 << ", outputs from " << x << "," << y;
                            };
                            for (int k = 0; k < span.rows; ++k)
                                for (int c = 0; c < width; ++c)
                                    for (int l = 0; l < kMedianGroup; ++l)
                                        ASSERT_EQ(bitsOf(keyed[at(k, c, l)]), bitsOf(expected[at(k, c, l)]))
                                            << where() << ", lane " << l << ", row " << k << ", column " << c;
                            for (int l = 0; l < kMedianGroup; ++l)
                                ASSERT_EQ(bitsOf(sums[l]), bitsOf(expectedSums[l])) << where() << ", lane " << l;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    // Only a build without vector levels has no kernels to compare.
    if (compared == 0)
        GTEST_SKIP() << "no vector level with the medians' float weight kernels in this build or machine";
}

// Whatever a float plane holds, a finite sample stays finite and a sample
// that is not finite is passed through untouched; a mean lies within its
// window's finite values and a median is one of them.
TEST(FloatWalk, ResultsStayFiniteAndInsideTheWindow) {
    std::mt19937 rng(61);
    TestPlane<float> src(16, 12), dst(16, 12);
    fillPlane(src, Content::Adversarial, rng);
    for (bool d2 : {false, true}) {
        const TestTables t(2, 1, 5, 2.0, 30000.0, 1.0, kFloatPeak, d2);
        for (int resType = 0; resType <= 3; ++resType) {
            const PlaneJob<float> job = test::makeJob(src, src, dst, t);
            if (d2)
                runProduction<true>(resType, job, Path{});
            else
                runProduction<false>(resType, job, Path{});
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const float in = src.at(x, y), out = dst.at(x, y);
                    if (!std::isfinite(in)) {
                        EXPECT_EQ(bitsOf(out), bitsOf(in));
                        continue;
                    }
                    ASSERT_TRUE(std::isfinite(out)) << "restype " << resType << " at " << x << "," << y;
                    if (resType == 3) continue;
                    float lo = in, hi = in;
                    bool member = out == in;
                    for (int yy = std::max(0, y - 2); yy <= std::min(11, y + 2); ++yy)
                        for (int xx = std::max(0, x - 2); xx <= std::min(15, x + 2); ++xx) {
                            const float n = src.at(xx, yy);
                            if (!std::isfinite(n)) continue;
                            lo = std::min(lo, n), hi = std::max(hi, n);
                            member = member || n == out;
                        }
                    EXPECT_GE(out, lo);
                    EXPECT_LE(out, hi);
                    if (resType != 0) {
                        EXPECT_TRUE(member) << "restype " << resType << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// A plane wider than the medians' keys can carry plane columns in: the
// outputs beyond that width are found afresh and still match the reference.
TEST(FloatWalk, MediansPastTheWidthTheirOrderIsCarriedIn) {
    constexpr int kWidth = (1 << 20) + 24, kHeight = 4, kChecked = 64;
    std::mt19937 rng(20);
    TestPlane<float> src(kWidth, kHeight, 0), out(kWidth, kHeight, 0);
    fillPlane(src, Content::Adversarial, rng);
    const TestTables t(2, 1, 3, 2.0, 30000.0, 3.0, kFloatPeak, false);
    const reference::Tables rt{t.spatial.get(), t.weights().diffCentre, 3, kFloatPeak, false};
    for (int resType : {1, 2}) {
        FloatMedianEstimator median(EstimatorSettings{resType, kFloatPeak});
        walkPlane<float, false>(test::makeJob(src, src, out, t), median);
        for (int y = 0; y < kHeight; ++y)
            for (int x = kWidth - kChecked; x < kWidth; ++x) {
                float want = src.at(x, y);
                if (std::isfinite(want)) {
                    const reference::FloatWindow win = reference::gatherFloatWindow(src.view(), src.view(), rt, x, y);
                    const std::optional<double> v =
                        win.weightSum >= 1e-14
                            ? reference::referenceFloatMedian(win, resType == 2, reference::literalCentreBonus(rt))
                            : std::nullopt;
                    if (v) want = static_cast<float>(*v);
                }
                ASSERT_EQ(bitsOf(out.at(x, y)), bitsOf(want)) << "restype " << resType << " at " << x << "," << y;
            }
    }
}

// The distance from the table's centre that a difference scales to, at the
// points where rounding and the table's ends decide.
TEST(FloatWalk, DifferencesScaleToTheNearestIndexWithinTheTable) {
    const struct {
        double delta;
        int halfRange;
        int distance;
    } cases[] = {
        {0.0, 65535, 0},
        {-0.0, 65535, 0},
        {0.5 / 65535 * 0.999, 65535, 0},
        {std::nextafter(0.5, 0.0), 65535, 32767},  // 32767.49999999999...
        {0.5, 65535, 32768},                       // 32767.5: ties go away from zero
        {-0.5, 65535, 32768},
        {1.5, 131070, 98303},
        {2.0, 65535, 65535},  // beyond the end
        {-1e300, 131070, 131070},
        {1e-300, 65535, 0},
        {1.0 / 65535, 65535, 1},
        {-1.0 / 65535, 65535, 1},
        {0.5 / 65535, 65535, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatTableDistance(c.delta, c.halfRange), c.distance) << std::hexfloat << c.delta;
    // Every scaled value just below, at and above each half step from 0 to
    // 4 and on either side of each power of two up to the table's end (where
    // adding to a value changes its binade), against rounding by the book.
    std::vector<double> halves;
    for (int twice = 0; twice <= 8; ++twice) halves.push_back(twice * 0.5);
    for (double power = 4.0; power <= 131072.0; power *= 2.0) halves.insert(halves.end(), {power - 0.5, power + 0.5});
    for (double half : halves) {
        for (double scaled : {std::nextafter(half, 0.0), half, std::nextafter(half, 1e6)}) {
            for (int halfRange : {65535, 131070}) {
                const double delta = scaled / 65535;
                const double byTheBook = std::round(std::min(std::fabs(delta * 65535), double(halfRange)));
                EXPECT_EQ(floatTableDistance(delta, halfRange), static_cast<int>(byTheBook)) << std::hexfloat << delta;
            }
        }
    }
}

}  // namespace
}  // namespace lisselmark
