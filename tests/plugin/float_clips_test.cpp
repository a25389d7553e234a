// Float clips through both faces: a clip made from a 16-bit clip (each
// sample v / 65535) gives that clip's output scaled down, and a clip full of
// NaN, infinities and values far outside 0..1 gives what the plain float
// reference gives, bit for bit.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "reference_float_walk.h"
#include "reference_median.h"
#include "weights/weight_tables.h"

namespace lisselmark::test {
namespace {

using lh::ColorFamily;
using lh::SampleType;

struct FloatCase {
    const char* name;
    ClipShape shape;  // of the 16-bit clip; the float clip has the same family, size and subsampling
    int resType;
    bool d2;
    bool withPp;
    // Sets what goes beyond the clips, restype and d2, which FloatFromWords::filter sets itself.
    std::function<void(lh::Map&)> args;
};

ClipShape floatShape(ClipShape shape) {
    // Works on its own copy, so the caller's 16-bit shape stays as it was and both can be used in
    // one test.
    shape.bits = 32;
    shape.sampleType = SampleType::Float;
    return shape;
}

const ClipShape k420{ColorFamily::YUV, 16, 1, 1, 24, 16};
const ClipShape kGray{ColorFamily::Gray, 16, 0, 0, 16, 12};
const ClipShape k444{ColorFamily::YUV, 16, 0, 0, 14, 10};

// Four estimators, with and without d2, on three shapes give 24 cases. Each shape is tied to one
// variation: plain arguments on 4:2:0, a ppclip with a heavy centre on gray, and a 7-wide first
// window on 4:4:4.
std::vector<FloatCase> floatCases() {
    std::vector<FloatCase> cases;
    const auto none = [](lh::Map&) {};
    // A larger centre scale together with another idev kernel gives the centre sample more
    // influence, which matters most for the centre-weighted median.
    const auto heavyCentre = [](lh::Map& m) {
        m.setInt("kerni", 1);
        m.setFloats("idev", {40.0});
        m.setFloats("cs", {3.0});
    };
    const auto largeWindow = [](lh::Map& m) { m.setInts("diameter", {7, 3}); };
    static const char* const kNames[4][2] = {
        {"mean", "mean d2"}, {"median", "median d2"}, {"cwmedian", "cwmedian d2"}, {"regression", "regression d2"}};
    for (int resType = 0; resType <= 3; ++resType)
        for (bool d2 : {false, true}) {
            const char* name = kNames[resType][d2];
            cases.push_back({name, k420, resType, d2, false, none});
            cases.push_back({name, kGray, resType, d2, true, heavyCentre});
            cases.push_back({name, k444, resType, d2, false, largeWindow});
        }
    return cases;
}

// Test names must be unique and may hold only letters, digits and underscores. Three cases share
// each name, so the index tells them apart: "mean d2" at index 3 starts with "mean_d2_3_".
std::string floatCaseName(const ::testing::TestParamInfo<std::tuple<lh::PluginApi, FloatCase>>& info) {
    const FloatCase& c = std::get<1>(info.param);
    std::string name = std::string(c.name) + "_" + std::to_string(info.index) + "_" + apiName(std::get<0>(info.param));
    // The cast matters because isalnum is undefined for a negative char.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// GoogleTest finds this by argument-dependent lookup and prints the name; without it the failure
// text would show the struct's raw bytes.
void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.name; }

class FloatFromWords : public PluginCaseTest<FloatCase> {
protected:
    // A null `pp` means that the call has no ppclip.
    lh::Clip filter(const lh::Clip& clip, const lh::Clip* pp, const FloatCase& c) {
        lh::Map args;
        args.setClip("clip", clip);
        if (pp) args.setClip("ppclip", *pp);
        args.setInt("restype", c.resType);
        args.setInt("d2", c.d2);
        c.args(args);
        const lh::Map out = call(args);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. The message is
        // evaluated only on failure, so error() is dereferenced only when there is one.
        EXPECT_FALSE(out.hasError()) << *out.error();
        return out.getClip("clip");
    }
};

// The mean and the fit within 0.51 of the 16-bit result, scaled (except where
// the 16-bit fit was limited to 0 or 65535: there the float result lies
// beyond); the medians the very float sample the 16-bit clip chose.
TEST_P(FloatFromWords, GivesTheWordClipsOutputScaled) {
    const FloatCase& c = testCase();
    // The comparison rests on equal seeds: 7 gives the word clip and the float clip matching
    // samples, and 8 does the same for the two ppclips.
    const lh::Clip words = randomClip(c.shape, 7), wordsPp = randomClip(c.shape, 8);
    const lh::Clip floats = randomClip(floatShape(c.shape), 7), floatsPp = randomClip(floatShape(c.shape), 8);
    const lh::Clip o16 = filter(words, c.withPp ? &wordsPp : nullptr, c);
    const lh::Clip o32 = filter(floats, c.withPp ? &floatsPp : nullptr, c);
    const bool median = c.resType == 1 || c.resType == 2;
    for (int n = 0; n < c.shape.frames; ++n) {
        const lh::Frame f16 = o16.getFrame(n), f32 = o32.getFrame(n);
        for (int p = 0; p < f16.numPlanes(); ++p)
            for (int y = 0; y < f16.height(p); ++y)
                for (int x = 0; x < f16.width(p); ++x) {
                    const int w = sampleAt(f16, p, x, y);
                    const float o = floatSampleAt(f32, p, x, y);
                    const std::string where = "frame " + std::to_string(n) + " plane " + std::to_string(p) + " at " +
                                              std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(o) +
                                              " against " + std::to_string(w);
                    if (median) {
                        // Exact equality is right here because a median picks an existing sample
                        // and computes no new value. The expected float must come from the same
                        // single-precision division that made the clip, since dividing in double
                        // could differ in the last bit.
                        ASSERT_EQ(o, static_cast<float>(w) / 65535.0f) << where;
                        continue;
                    }
                    // Rounding to a whole number accounts for up to 0.5 of the difference, and the
                    // remaining 0.01 leaves room for float error.
                    const double scaled = static_cast<double>(o) * 65535.0;
                    // One-sided, as the float fit is not limited: a scaled value of -40 is fine
                    // where the 16-bit fit gave 0, but 0.6 is not.
                    if (c.resType == 3 && w == 0) {
                        ASSERT_LE(scaled, 0.51) << where;
                    } else if (c.resType == 3 && w == 65535) {
                        // The same at the upper end: 65600 passes and so does 65534.6, but 65534
                        // does not.
                        ASSERT_GE(scaled, 65535 - 0.51) << where;
                    } else {
                        ASSERT_LE(std::fabs(scaled - w), 0.51) << where;
                    }
                }
    }
}

// Combine yields tuples of API and case in this order, which floatCaseName relies on when it takes
// elements 0 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, FloatFromWords, ::testing::Combine(pluginApis(), ::testing::ValuesIn(floatCases())),
                         floatCaseName);

// A float clip whose samples include everything a float can be.
lh::Clip adversarialClip(lh::Core& core, const ClipShape& shape, unsigned seed) {
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), inf,   -inf, 1e30f, -1e30f,
                             std::numeric_limits<float>::max(),       -0.0f, 0.5f, 7.0f,  -3.0f};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<lh::Frame> frames;
    for (int n = 0; n < shape.frames; ++n) {
        lh::Frame f = core.newFrame(formatOf(core, shape), shape.width, shape.height);
        for (int p = 0; p < f.numPlanes(); ++p)
            for (int y = 0; y < f.height(p); ++y)
                for (int x = 0; x < f.width(p); ++x) {
                    // Both draws are made for each sample, whether or not the second is used, so
                    // changing the share of special values leaves the ordinary samples elsewhere
                    // as they were.
                    const int k = pick(rng);
                    float v = unit(rng);
                    if (p > 0) v -= 0.5f;  // chroma around 0
                    // About 12 samples in 100 are special. The list has ten entries, so 10 and 11
                    // wrap round to NaN and infinity, which come up twice as often as the rest.
                    // This follows the chroma shift so that special values are stored unshifted.
                    if (k < 12) v = special[static_cast<std::size_t>(k) % std::size(special)];
                    setFloatSample(f, p, x, y, v);
                }
        frames.push_back(std::move(f));
    }
    return core.clipFromFrames(std::move(frames));
}

class FloatAdversarial : public PluginFaceTest {};

TEST_P(FloatAdversarial, MatchesTheFloatReference) {
    const ClipShape shape = floatShape({ColorFamily::YUV, 32, 1, 1, 20, 14, 1});
    const lh::Clip src = adversarialClip(core_, shape, 3);
    for (int resType = 0; resType <= 3; ++resType)
        for (bool d2 : {false, true}) {
            lh::Map args;
            args.setClip("clip", src);
            args.setInt("restype", resType);
            args.setInt("d2", d2);
            args.setFloats("idev", {20.0});
            const lh::Map out = call(args);
            ASSERT_FALSE(out.hasError()) << *out.error();
            const lh::Frame result = out.getClip("clip").getFrame(0), source = src.getFrame(0);
            for (int p = 0; p < source.numPlanes(); ++p) {
                // Repeats the filter's defaults for the arguments left out of the call: kernel 2,
                // diameter 5, sdev 1.4 and cs 1.0. If a default changes, these numbers must
                // follow.
                const AlignedTable spatial = buildSpatialTable(2, 5, 1.4, 1.0);
                // Float clips are weighted with the tables of a 16-bit clip, so idev is scaled by
                // 65535 / 255 = 257, which makes 20.0 into 5140.
                const AlignedTable diff = buildDiffTable(2, 65535, d2, 20.0 * 65535 / 255.0);
                const reference::Tables t{spatial.get(), diff.get() + diffTableCentre(65535, d2), 5, 65535, d2};
                const int w = source.width(p), h = source.height(p);
                auto view = [p](const lh::Frame& f) {
                    return PlaneView<float>{reinterpret_cast<const float*>(f.readPtr(p)),
                                            f.stride(p) / static_cast<std::ptrdiff_t>(sizeof(float)), f.width(p),
                                            f.height(p)};
                };
                std::vector<float> expected(static_cast<std::size_t>(w) * h);
                const MutablePlaneView<float> dst{expected.data(), w, w, h};
                // Starts as the mean for restype 0 and is replaced below for the others. All three
                // work in double and may return no value.
                std::function<std::optional<double>(const reference::FloatWindow&)> estimate =
                    reference::referenceFloatMean;
                // Captures the tables by reference, which holds because the estimator is used
                // within this same pass of the loop.
                if (resType == 1 || resType == 2)
                    estimate = [&t, resType](const reference::FloatWindow& win) {
                        return reference::referenceFloatMedian(win, resType == 2, reference::literalCentreBonus(t));
                    };
                if (resType == 3)
                    estimate = [](const reference::FloatWindow& win) {
                        return reference::referenceFloatRegression(win, 5);
                    };
                // The source is passed twice because the call has no ppclip: the centres come from
                // the clip itself.
                reference::referenceFloatPlane(view(source), view(source), dst, t, estimate);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const float got = floatSampleAt(result, p, x, y);
                        const float want = expected[static_cast<std::size_t>(y) * w + x];
                        // Compares bytes because == would reject two equal NaNs and would accept
                        // 0.0 for -0.0.
                        ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                            << "restype " << resType << " d2 " << d2 << " plane " << p << " at " << x << "," << y
                            << ": " << got << " against " << want;
                        // The output must be finite exactly where the source is: a NaN or infinity
                        // stays non-finite, and bad neighbours must not spread into a finite
                        // sample.
                        ASSERT_EQ(std::isfinite(got), std::isfinite(floatSampleAt(source, p, x, y)));
                    }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Faces, FloatAdversarial, pluginApis(), faceTestName);

}  // namespace
}  // namespace lisselmark::test
