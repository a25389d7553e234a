// Frames from random small clips with random arguments that creation accepts:
// every estimator, d2 on and off, planes down to d + 1 samples a side, 9- to
// 15-bit clips holding samples above peak, and float clips holding any bits.
// Output samples must lie in 0..peak (or be the source sample, kept); float
// outputs must be finite or the source sample; unselected planes must be exact copies, and each estimator must
// match its straightforward reference.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fuzz_host.h"
#include "fuzz_values.h"
#include "padding_poison.h"
#include "dense_regression_fit.h"
#include "reference_float_walk.h"
#include "reference_median.h"
#include "reference_walk.h"
#include "weights/weight_tables.h"

namespace lisselmark::fuzz {
namespace {

// Holds the picked values as the checks need them, beside the lh::Map that passes the same choices
// to the plugin. The two must agree, or the references are computed for other arguments. The
// per-plane arrays have three entries even for a gray clip, so loops over planes stop at
// numPlanes. The format member keeps the address the core returned, which runOne compares with the
// output's.
struct Setup {
    const lh::Format* format = nullptr;
    int width = 0;
    int height = 0;
    int planeWidth[3] = {};
    int planeHeight[3] = {};
    int diameter[3] = {3, 3, 3};
    double sdev[3] = {1.4, 1.4, 1.4};
    double idev[3] = {7.0, 7.0, 7.0};
    double cs[3] = {1.0, 1.0, 1.0};
    bool d2 = false;
    int kernS = 2;
    int kernI = 2;
    int resType = 0;
    bool process[3] = {true, true, true};
    std::vector<std::int64_t> planes;  // empty: not given
    bool withPpclip = false;
};

// A side that is a multiple of the subsampling and of 2, whose subsampled
// plane still has 4 samples (so that d = 3 fits).
int pickSide(FuzzedDataProvider& in, int shift) {
    // Works in whole units so that the side divides evenly: shift 0 gives even sides 4..24, shift
    // 1 gives 8..24, shift 2 gives multiples of 4 in 16..24. At shift 3 the least count, 4 units
    // of 8, exceeds 24 / 8 = 3; the inner max then keeps the range valid and the side is 32.
    const int unit = std::max(2, 1 << shift);
    const int least = (4 << shift) / unit;
    return unit * in.ConsumeIntegralInRange(least, std::max(least, 24 / unit));
}

// Per-plane values as a list of 1 to 3 elements, as a script would give them;
// planes past the list inherit.
template <class T, class Pick>
std::vector<T> pickList(FuzzedDataProvider& in, T (&value)[3], Pick pick) {
    // At least one element is drawn, so list.back() is valid at the first step past the list. With
    // count = 2 the list is {a, b} and value becomes {a, b, b}. The list goes to the plugin, while
    // the references read value.
    const int count = in.ConsumeIntegralInRange(1, 3);
    std::vector<T> list;
    for (int i = 0; i < 3; ++i) {
        if (i < count) list.push_back(pick(i));
        value[i] = list.back();
    }
    return list;
}

Setup pickSetup(FuzzedDataProvider& in, lh::Core& core) {
    Setup s;
    const bool gray = in.ConsumeIntegralInRange(0, 3) == 0;
    const Subsampling ss = gray ? Subsampling{0, 0} : pickSubsampling(in);
    // Table sizes grow with the depth: the deep ones (16 bits and float, 32)
    // get a third of the runs.
    static constexpr int kDepths[] = {8, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16, 16, 32, 32};
    const int bits = kDepths[in.ConsumeIntegralInRange<unsigned>(0, 13)];
    const lh::SampleType type = bits == 32 ? lh::SampleType::Float : lh::SampleType::Integer;
    s.format = &core.format(gray ? lh::ColorFamily::Gray : lh::ColorFamily::YUV, type, bits, ss.w, ss.h);
    s.width = pickSide(in, ss.w);
    s.height = pickSide(in, ss.h);
    for (int p = 0; p < 3; ++p) {
        s.planeWidth[p] = p == 0 ? s.width : s.width >> ss.w;
        s.planeHeight[p] = p == 0 ? s.height : s.height >> ss.h;
    }
    return s;
}

// The drawn integer is passed on as it is, so d2 is switched on by many different values and not
// just by 1; a drawn 0 would switch it off and is replaced.
std::int64_t pickNonZero(FuzzedDataProvider& in) {
    const std::int64_t v = pickInt(in);
    return v != 0 ? v : 1;
}

bool isFloat(const Setup& s) { return s.format->sampleType == lh::SampleType::Float; }

// A float frame: ordinary content (v / 65535), a wide range, a few special
// values, near-flat content with exact ties; the input's remaining bytes
// overwrite samples with any bit pattern.
lh::Frame makeFloatFrame(lh::Core& core, const Setup& s, FuzzedDataProvider& in) {
    lh::Frame f = core.newFrame(*s.format, s.width, s.height);
    std::minstd_rand rng(in.ConsumeIntegral<std::uint32_t>());
    const unsigned mode = in.ConsumeIntegralInRange(0, 4);
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {0.0f,  1.0f,
                             -0.5f, std::numeric_limits<float>::quiet_NaN(),
                             inf,   -inf,
                             1e30f, std::numeric_limits<float>::max(),
                             -0.0f, std::numeric_limits<float>::denorm_min()};
    auto next = [&]() -> float {
        // Mode 1 spans -2.0..3.0. Mode 3 adds 0..3 half steps to 1/3, which on a 0..65535 scale is
        // 21845, 21845.5, 21846 and 21846.5 before rounding to float. The default, mode 4,
        // generates nothing but NaN.
        switch (mode) {
        case 0: return static_cast<float>(rng() % 65536) / 65535.0f;
        case 1: return static_cast<float>(static_cast<int>(rng() % 50001) - 20000) / 10000.0f;
        case 2: return special[rng() % std::size(special)];
        case 3: return static_cast<float>(rng() % 4) * (0.5f / 65535.0f) + 1.0f / 3.0f;
        default: return std::numeric_limits<float>::quiet_NaN();
        }
    };
    for (int p = 0; p < f.numPlanes(); ++p) {
        for (int y = 0; y < f.height(p); ++y) {
            std::uint8_t* row = f.writePtr(p) + static_cast<std::ptrdiff_t>(y) * f.stride(p);
            for (int x = 0; x < f.width(p); ++x) {
                // The generator advances even when input bytes replace its value, so a sample left
                // to it does not depend on how many earlier ones were overwritten.
                float v = next();
                if (in.remaining_bytes() > 0) {
                    const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
                    std::memcpy(&v, &bits, 4);
                }
                std::memcpy(row + 4 * x, &v, 4);
            }
        }
    }
    return f;
}

// Fills every plane from a seeded generator, then lets the input's remaining
// bytes overwrite samples from the start, so the fuzzer can shape windows.
lh::Frame makeFrame(lh::Core& core, const Setup& s, FuzzedDataProvider& in) {
    // Float clips must leave first: peak below shifts 1 by the bit depth, which is undefined for a
    // 32-bit int at depth 32.
    if (isFloat(s)) return makeFloatFrame(core, s, in);
    lh::Frame f = core.newFrame(*s.format, s.width, s.height);
    const int peak = (1 << s.format->bitsPerSample) - 1;
    const bool wide = s.format->bytesPerSample == 2;
    // 9- to 15-bit storage may hold anything up to 65535.
    const int storageMax = wide ? 65535 : 255;
    std::minstd_rand rng(in.ConsumeIntegral<std::uint32_t>());
    const unsigned mode = in.ConsumeIntegralInRange(0, 4);
    auto next = [&]() -> int {
        switch (mode) {
        case 0: return static_cast<int>(rng() % (peak + 1));
        case 1: return static_cast<int>(rng() % (storageMax + 1));
        // For 10 bits the picks are 0, 1023, 1024, 65535 and 511. At 8 and 16 bits peak equals
        // storageMax, and the min keeps peak + 1 from overflowing the storage type.
        case 2: {
            // Few distinct values: the extremes and just past peak.
            const int picks[] = {0, peak, std::min(peak + 1, storageMax), storageMax, peak / 2};
            return picks[rng() % 5];
        }
        case 3: return static_cast<int>(rng() % 4) + peak / 3;  // near-flat with ties
        default: return peak;
        }
    };
    for (int p = 0; p < f.numPlanes(); ++p) {
        for (int y = 0; y < f.height(p); ++y) {
            std::uint8_t* row = f.writePtr(p) + static_cast<std::ptrdiff_t>(y) * f.stride(p);
            for (int x = 0; x < f.width(p); ++x) {
                int v = next();
                // Two-byte samples are taken unmasked, so a 9- to 15-bit sample can land above
                // peak here whatever the mode.
                if (in.remaining_bytes() > 0)
                    v = wide ? in.ConsumeIntegral<std::uint16_t>() : in.ConsumeIntegral<std::uint8_t>();
                if (wide) {
                    const std::uint16_t w = static_cast<std::uint16_t>(v);
                    std::memcpy(row + 2 * x, &w, 2);
                } else {
                    row[x] = static_cast<std::uint8_t>(v);
                }
            }
        }
    }
    return f;
}

template <class Sample>
PlaneView<Sample> viewOf(const lh::Frame& f, int p) {
    // Frame strides are in bytes and view strides in samples, hence the division. The view is
    // built on the frame's own read pointer, so the frame has to outlive it.
    return {reinterpret_cast<const Sample*>(f.readPtr(p)), f.stride(p) / static_cast<std::ptrdiff_t>(sizeof(Sample)),
            f.width(p), f.height(p)};
}

// The literal references clear peak + 1 bins per sample (median) or form
// n x n products (regression): only small cases keep the fuzzer fast.
bool referenceAffordable(const Setup& s, int plane, int peak) {
    // Medians are compared up to 12 bits (peak 4095). Regression stops at d = 7, where a full
    // window has 49 samples and 49 x 49 = 2401 products; d = 9 would already need 6561. The mean
    // has no limit. Float planes use the separate condition in checkFloatPlane.
    if (s.resType == 1 || s.resType == 2) return peak <= 4095;
    if (s.resType == 3) return s.diameter[plane] <= 7;
    return true;
}

// The window laid into zeroed d x d buffers by window position and fitted
// the long way.
std::optional<int> referenceRegression(const reference::Window& win, int diameter, int peak) {
    // Positions the window lacks keep value 0 and weight 0. With d = 5 the sample at i = 1, j = 2
    // goes to index 1 * 5 + 2 = 7, in the same row-major layout that the fit's block offsets refer
    // to.
    const std::size_t count = static_cast<std::size_t>(diameter) * diameter;
    std::vector<double> values(count, 0.0), weights(count, 0.0);
    for (const reference::WindowSample& w : win.samples) {
        values[static_cast<std::size_t>(w.i) * diameter + w.j] = static_cast<double>(w.n);
        weights[static_cast<std::size_t>(w.i) * diameter + w.j] = w.w;
    }
    return reference::denseRegressionFit(values.data(), weights.data(), win.validCols, win.validRows, win.firstCol,
                                         win.firstRow, diameter / 2, diameter, peak);
}

// Checks size, then exact copy for an unselected plane, then range, then the full reference. The
// size test has to be first, since the later loops index both planes by the source's dimensions.
template <class Sample>
void checkPlane(const lh::Frame& out, const lh::Frame& src, const lh::Frame& pp, int p, const Setup& s) {
    const PlaneView<Sample> o = viewOf<Sample>(out, p), in = viewOf<Sample>(src, p);
    const int peak = (1 << s.format->bitsPerSample) - 1;
    const std::string where = "plane " + std::to_string(p);
    if (o.width != in.width || o.height != in.height) finding(where + " changed size");
    // Rows are compared over width samples and not over the stride, because runOne poisons the
    // source's padding, which is no part of the picture.
    if (!s.process[p]) {
        for (int y = 0; y < in.height; ++y)
            if (std::memcmp(o.row(y), in.row(y), sizeof(Sample) * in.width) != 0)
                finding(where + " is not selected but differs from the source in row " + std::to_string(y));
        return;
    }
    // Runs before the affordability test, so the range is checked for costly settings too. In a
    // 10-bit plane 1024 passes where the source holds 1024 at that position and is a finding
    // otherwise.
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            if (o.row(y)[x] > peak && o.row(y)[x] != in.row(y)[x])
                finding(where + ": sample " + std::to_string(o.row(y)[x]) + " above peak at " + std::to_string(x) +
                        "," + std::to_string(y));
    if (!referenceAffordable(s, p, peak)) return;
    const AlignedTable spatial = buildSpatialTable(s.kernS, s.diameter[p], s.sdev[p], s.cs[p]);
    // The idev argument is on an 8-bit scale and is stretched to the clip's: 7.0 at 10 bits
    // becomes 7 * 1023 / 255, about 28.08.
    const AlignedTable diff = buildDiffTable(s.kernI, peak, s.d2, s.idev[p] * peak / 255.0);
    // The tables struct receives plain pointers into spatial and diff, so both must stay alive
    // while it is used. The diff pointer starts at the offset from diffTableCentre, not at the
    // beginning of the table.
    const reference::Tables t{spatial.get(), diff.get() + diffTableCentre(peak, s.d2), s.diameter[p], peak, s.d2};
    std::vector<Sample> expected(static_cast<std::size_t>(in.width) * in.height);
    const MutablePlaneView<Sample> expectedView{expected.data(), in.width, in.width, in.height};
    const PlaneView<Sample> centres = viewOf<Sample>(pp, p);
    if (s.resType == 0) {
        reference::referencePlane(in, centres, expectedView, t, reference::referenceMean);
    } else if (s.resType == 3) {
        reference::referencePlane(in, centres, expectedView, t, [&](const reference::Window& win) {
            return referenceRegression(win, s.diameter[p], peak);
        });
    } else {
        reference::referencePlane(in, centres, expectedView, t, reference::ReferenceMedian(t, s.resType));
    }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            if (o.row(y)[x] != expected[static_cast<std::size_t>(y) * in.width + x])
                finding(where + ": restype " + std::to_string(s.resType) + " gives " + std::to_string(o.row(y)[x]) +
                        " where the reference gives " +
                        std::to_string(expected[static_cast<std::size_t>(y) * in.width + x]) + " at " +
                        std::to_string(x) + "," + std::to_string(y));
}

// The first pass covers unselected planes as well; after it, selected planes are compared with the
// reference. Bits are compared because a kept NaN does not equal itself, while -0.0 and 0.0 do
// compare equal.
void checkFloatPlane(const lh::Frame& out, const lh::Frame& src, const lh::Frame& pp, int p, const Setup& s) {
    const PlaneView<float> o = viewOf<float>(out, p), in = viewOf<float>(src, p);
    const std::string where = "plane " + std::to_string(p);
    if (o.width != in.width || o.height != in.height) finding(where + " changed size");
    auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float got = o.row(y)[x], source = in.row(y)[x];
            // A result is finite or the source sample; without ppclip a
            // centre that is not finite is that sample, which is kept.
            const bool kept = std::isfinite(got) ? std::isfinite(source) || s.withPpclip : sameBits(got, source);
            if (!kept || (!s.process[p] && !sameBits(got, source)))
                finding(where + ": " + std::to_string(got) + " from " + std::to_string(source) + " at " +
                        std::to_string(x) + "," + std::to_string(y));
        }
    if (!s.process[p] || (s.resType == 3 && s.diameter[p] > 7)) return;
    // Float planes use tables built for a 16-bit peak, so an idev of 7.0 becomes 7 * 65535 / 255 =
    // 1799.
    constexpr int peak = 65535;
    const AlignedTable spatial = buildSpatialTable(s.kernS, s.diameter[p], s.sdev[p], s.cs[p]);
    const AlignedTable diff = buildDiffTable(s.kernI, peak, s.d2, s.idev[p] * peak / 255.0);
    const reference::Tables t{spatial.get(), diff.get() + diffTableCentre(peak, s.d2), s.diameter[p], peak, s.d2};
    std::vector<float> expected(static_cast<std::size_t>(in.width) * in.height);
    const MutablePlaneView<float> expectedView{expected.data(), in.width, in.width, in.height};
    const PlaneView<float> centres = viewOf<float>(pp, p);
    if (s.resType == 0) {
        reference::referenceFloatPlane(in, centres, expectedView, t, reference::referenceFloatMean);
    } else if (s.resType == 3) {
        reference::referenceFloatPlane(in, centres, expectedView, t, [&](const reference::FloatWindow& win) {
            return reference::referenceFloatRegression(win, s.diameter[p]);
        });
    } else {
        const double bonus = reference::literalCentreBonus(t);
        reference::referenceFloatPlane(in, centres, expectedView, t, [&](const reference::FloatWindow& win) {
            return reference::referenceFloatMedian(win, s.resType == 2, bonus);
        });
    }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float want = expected[static_cast<std::size_t>(y) * in.width + x];
            if (!sameBits(o.row(y)[x], want))
                finding(where + ": restype " + std::to_string(s.resType) + " gives " + std::to_string(o.row(y)[x]) +
                        " where the reference gives " + std::to_string(want) + " at " + std::to_string(x) + "," +
                        std::to_string(y));
        }
}

// Picks the arguments into `args` and their values into `s`.
void pickArguments(FuzzedDataProvider& in, Setup& s, lh::Map& args) {
    // The order of draws gives the input bytes their meaning: adding, removing or moving a draw
    // changes what a saved input reproduces from that point on.
    const int numPlanes = s.format->numPlanes;
    const std::vector<int> diameters = pickList(in, s.diameter, [&](int i) {
        const int plane = std::min(i, numPlanes - 1);
        // The diameter must stay below the plane's smaller side and, through the loop below, below
        // that of later planes, which may inherit it. With planes of 16x24 and 8x12 the first gets
        // min(15, 7) = 7. An even limit steps down: a smaller side of 5 gives 4, then 3.
        int largest = std::min(s.planeWidth[plane], s.planeHeight[plane]) - 1;
        for (int q = i + 1; q < numPlanes; ++q)  // planes after the list inherit this one
            largest = std::min(largest, std::min(s.planeWidth[q], s.planeHeight[q]) - 1);
        if (largest % 2 == 0) --largest;
        // Often the largest: the plane is then d + 1 or d + 2 samples a side.
        return in.ConsumeBool() ? largest : 2 * in.ConsumeIntegralInRange(1, (largest - 1) / 2) + 1;
    });
    args.setInts("diameter", std::vector<std::int64_t>(diameters.begin(), diameters.end()));
    args.setFloats("sdev", pickList(in, s.sdev, [&](int) { return pickAcceptedFloat(in); }));
    args.setFloats("idev", pickList(in, s.idev, [&](int) { return pickAcceptedFloat(in); }));
    args.setFloats("cs", pickList(in, s.cs, [&](int) { return pickAcceptedFloat(in); }));
    s.d2 = in.ConsumeBool();
    args.setInt("d2", s.d2 ? pickNonZero(in) : 0);
    s.kernS = in.ConsumeIntegralInRange(0, 9);
    s.kernI = in.ConsumeIntegralInRange(0, 9);
    s.resType = in.ConsumeIntegralInRange(0, 3);
    args.setInt("kerns", s.kernS);
    args.setInt("kerni", s.kernI);
    args.setInt("restype", s.resType);
    if (in.ConsumeBool()) {
        // Taking the first count entries of a shuffled order gives distinct planes in random
        // order: {2, 0, 1} with count 2 passes planes 2 and 0 and leaves process as {true, false,
        // true}. When the argument is omitted, process keeps its default of true throughout.
        int order[3] = {0, 1, 2};
        std::shuffle(order, order + numPlanes, std::minstd_rand(in.ConsumeIntegral<std::uint32_t>()));
        const int count = in.ConsumeIntegralInRange(1, numPlanes);
        s.process[0] = s.process[1] = s.process[2] = false;
        std::vector<std::int64_t> planes;
        for (int k = 0; k < count; ++k) {
            planes.push_back(order[k]);
            s.process[order[k]] = true;
        }
        args.setInts("planes", planes);
    }
    s.withPpclip = in.ConsumeIntegralInRange(0, 2) == 0;
}

// The clip and arguments in words, for reproducing a finding: printed for
// every input when FUZZ_VERBOSE is set in the environment.
void describe(const Setup& s, const lh::Map& args) {
    // Called before the clips join args, so the integer and float cases below cover what
    // pickArguments set, and before the plugin runs, so the line is already out if the run then
    // aborts.
    if (!std::getenv("FUZZ_VERBOSE")) return;
    std::fprintf(stderr, "%s %dx%d%s:", s.format->name.c_str(), s.width, s.height, s.withPpclip ? " with ppclip" : "");
    for (const std::string& key : args.keys()) {
        std::fprintf(stderr, " %s=", key.c_str());
        const int count = args.numElements(key);
        for (int i = 0; i < count; ++i) {
            if (args.type(key) == 'i')
                std::fprintf(stderr, "%s%lld", i ? "," : "", static_cast<long long>(args.getInt(key, i)));
            // Seventeen significant digits are enough to read back the same double.
            if (args.type(key) == 'f') std::fprintf(stderr, "%s%.17g", i ? "," : "", args.getFloat(key, i));
        }
    }
    std::fprintf(stderr, "\n");
}

void runOne(FuzzedDataProvider& in) {
    lh::Core& core = fuzzCore(in.ConsumeBool() ? lh::PluginApi::Api3 : lh::PluginApi::Api4);
    Setup s = pickSetup(in, core);
    const int numPlanes = s.format->numPlanes;
    {
        // The map, frames and clips live in this inner scope so that they are destroyed before
        // checkNothingLive(core) runs.
        lh::Map args;
        pickArguments(in, s, args);
        describe(s, args);
        lh::Frame srcFrame = makeFrame(core, s, in);
        // The second frame gets the input the source left over. If the source drained it, the
        // draws return their lower bounds, so the seed and mode are both 0. Without ppclip the
        // source frame stands in, and the checks then take its samples as the centres.
        lh::Frame ppFrame = s.withPpclip ? makeFrame(core, s, in) : srcFrame;
        poisonPadding(srcFrame);
        if (s.withPpclip) poisonPadding(ppFrame);
        lh::Clip clip = core.clipFromFrames({srcFrame});
        args.setClip("clip", clip);
        if (s.withPpclip) args.setClip("ppclip", core.clipFromFrames({ppFrame}));

        const lh::Map out = core.invoke("lisselmark", "Lisselmark", args);
        if (const auto error = out.error()) {
            finding("creation refused accepted arguments: " + *error);
        } else {
            const lh::Frame result = core.getFrame(out.getClip("clip"), 0);
            // Compares addresses, not contents: the output must use the very format object that
            // pickSetup obtained from this core.
            if (&result.format() != s.format) finding("the output has another format");
            for (int p = 0; p < numPlanes; ++p) {
                // The float test has to come first, since the last branch reads whatever is not
                // one byte wide as uint16_t.
                if (isFloat(s))
                    checkFloatPlane(result, srcFrame, ppFrame, p, s);
                else if (s.format->bytesPerSample == 1)
                    checkPlane<std::uint8_t>(result, srcFrame, ppFrame, p, s);
                else
                    checkPlane<std::uint16_t>(result, srcFrame, ppFrame, p, s);
            }
        }
    }
    checkNothingLive(core);
}

}  // namespace
}  // namespace lisselmark::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    lisselmark::fuzz::runOne(in);
    return 0;
}
