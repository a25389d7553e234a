// Creation with random argument maps on random clips. Every call must either
// return a clip or set exactly the error that the first violated check gives
// (worked out independently below), and leave no reference behind.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_host.h"
#include "fuzz_values.h"
#include "plugin/messages.h"

namespace lisselmark::fuzz {
namespace {

namespace msg = lisselmark::messages;

// What a clip is made from. makeClip builds the clip from it and expectedError predicts from it,
// so a property added here must reach both. The format and sizes stay set when a variable flag is
// on, because the frames still need concrete ones.
struct ClipShape {
    const lh::Format* format = nullptr;
    int width = 0;
    int height = 0;
    int frames = 1;
    bool variableFormat = false;
    bool variableSize = false;
};

// Draws 0 and 1 give gray, 2 to 6 YUV and 7 RGB; the subsampling stays zero except for YUV.
ClipShape pickShape(FuzzedDataProvider& in, lh::Core& core) {
    ClipShape s;
    const unsigned family = in.ConsumeIntegralInRange<unsigned>(0, 7);
    Subsampling ss{0, 0};
    lh::ColorFamily cf = lh::ColorFamily::Gray;
    if (family == 7) {
        cf = lh::ColorFamily::RGB;
    } else if (family >= 2) {
        cf = lh::ColorFamily::YUV;
        ss = pickSubsampling(in);
    }
    lh::SampleType type = lh::SampleType::Integer;
    int bits = in.ConsumeIntegralInRange(8, 16);
    // Two draws in ten replace the depth: case 0 with integers of 17 to 32 bits, which
    // expectedError refuses, case 1 with 16-bit or 32-bit float, of which it accepts only the
    // latter. The other eight keep 8 to 16 bits.
    switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0: bits = in.ConsumeIntegralInRange(17, 32); break;
    case 1:
        type = lh::SampleType::Float;
        bits = in.ConsumeBool() ? 16 : 32;
        break;
    default: break;
    }
    // The address is kept because formats are later compared by pointer, not field by field.
    s.format = &core.format(cf, type, bits, ss.w, ss.h);
    // Sizes are multiples of the subsampling (the host insists), odd ones included.
    s.width = in.ConsumeIntegralInRange(1, 40 >> ss.w) << ss.w;
    // With ss.h = 1 the draw is 1 to 20 and the shift gives even heights from 2 to 40. With ss.h =
    // 0 odd heights occur too and reach the even-dimensions check.
    s.height = in.ConsumeIntegralInRange(1, 40 >> ss.h) << ss.h;
    s.frames = in.ConsumeIntegralInRange(1, 3);
    s.variableFormat = in.ConsumeIntegralInRange(0, 15) == 0;
    s.variableSize = in.ConsumeIntegralInRange(0, 15) == 0;
    return s;
}

// Fills plane p of frame n with the byte 16 * (n + p), so a 16-bit sample in plane 0 of frame 1 is
// 0x1010. Rows are filled one by one because the stride may be longer than the row.
lh::Clip makeClip(lh::Core& core, const ClipShape& s) {
    std::vector<lh::Frame> frames;
    for (int n = 0; n < s.frames; ++n) {
        lh::Frame f = core.newFrame(*s.format, s.width, s.height);
        for (int p = 0; p < f.numPlanes(); ++p)
            for (int y = 0; y < f.height(p); ++y)
                std::memset(f.writePtr(p) + static_cast<std::ptrdiff_t>(y) * f.stride(p), 16 * (n + p),
                            static_cast<std::size_t>(f.width(p)) * s.format->bytesPerSample);
        frames.push_back(std::move(f));
    }
    lh::ClipOptions options;
    options.variableFormat = s.variableFormat;
    options.variableSize = s.variableSize;
    return core.clipFromFrames(std::move(frames), options);
}

// The arguments as given: an absent one is an empty list.
struct Arguments {
    // d2 is passed on, but expectedError has no check for it, so no integer given for it may cause
    // an error.
    std::vector<std::int64_t> diameter, d2, kerns, kerni, restype, planes;
    std::vector<double> sdev, idev, cs;
};

// A list can have up to five entries, more than there are planes. For `planes`, four or more must
// therefore end in an out-of-range or repeated plane.
std::vector<std::int64_t> pickInts(FuzzedDataProvider& in, bool list) {
    if (in.ConsumeBool()) return {};
    std::vector<std::int64_t> v(list ? in.ConsumeIntegralInRange(1, 5) : 1);
    for (auto& x : v) x = pickInt(in);
    return v;
}

std::vector<double> pickFloats(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return {};
    std::vector<double> v(in.ConsumeIntegralInRange(1, 5));
    for (auto& x : v) x = pickFloat(in);
    return v;
}

// Clamps where a plain cast would wrap: 2^32 + 5 would become a valid diameter of 5, but here
// becomes INT32_MAX. That is odd and passes the parity check, then fails as too large for the
// plane.
std::int32_t saturate(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

std::string planeDiameterMessage(int plane) {
    char buffer[msg::kPlaneDiameterBufferSize];
    std::snprintf(buffer, sizeof buffer, msg::kPlaneDiameterFormat, plane, plane);
    return buffer;
}

// The first violated check, in the order creation makes them; nullopt when
// every check passes.
std::optional<std::string> expectedError(const Arguments& a, const ClipShape& clip, const ClipShape& pp) {
    std::int32_t diameter[3];
    // These live outside the loop so that a short list repeats its last entry: diameters {9, 7}
    // give 9, 7, 7, and an absent list gives 5 for all three.
    std::int32_t d = 5;
    double sdev = 1.4, idev = 7.0, cs = 1.0;
    // All three entries are checked even for a one-plane clip, and plane 0's cs comes before plane
    // 1's diameter. Splitting this into a loop per argument would change which error is first.
    for (std::size_t i = 0; i < 3; ++i) {
        if (i < a.diameter.size()) d = saturate(a.diameter[i]);
        if (i < a.sdev.size()) sdev = a.sdev[i];
        if (i < a.idev.size()) idev = a.idev[i];
        if (i < a.cs.size()) cs = a.cs[i];
        diameter[i] = d;
        if (d < 2 || d % 2 == 0) return msg::kDiameter;
        // Written as a negation so that NaN fails too; infinity passes.
        if (!(sdev >= 0)) return msg::kSdev;
        if (!(idev >= 0)) return msg::kIdev;
        if (!(cs >= 0)) return msg::kCs;
    }
    auto outside = [](const std::vector<std::int64_t>& v, std::int64_t fallback, int low, int high) {
        const std::int32_t x = v.empty() ? saturate(fallback) : saturate(v[0]);
        return x < low || x > high;
    };
    if (outside(a.kerns, 2, 0, 9)) return msg::kKerns;
    if (outside(a.kerni, 2, 0, 9)) return msg::kKerni;
    if (outside(a.restype, 0, 0, 3)) return msg::kRestype;

    const lh::Format& f = *clip.format;
    if (clip.variableFormat) return msg::kConstantFormat;
    const bool integer = f.sampleType == lh::SampleType::Integer && f.bitsPerSample >= 8 && f.bitsPerSample <= 16;
    const bool float32 = f.sampleType == lh::SampleType::Float && f.bitsPerSample == 32;
    if (!integer && !float32) return msg::kSampleType;
    if (clip.variableSize) return msg::kConstantDimensions;
    if (clip.width % 2 || clip.height % 2) return msg::kEvenDimensions;
    for (int i = 0; i < f.numPlanes; ++i) {
        // On a 40x40 clip with both subsamplings 1, the chroma planes are 20x20: diameter 21
        // passes plane 0 and is refused for plane 1. A diameter equal to the plane's size is
        // refused as well.
        const int w = i == 0 ? clip.width : clip.width >> f.subSamplingW;
        const int h = i == 0 ? clip.height : clip.height >> f.subSamplingH;
        if (diameter[i] >= w || diameter[i] >= h) return planeDiameterMessage(i);
    }
    bool seen[3] = {};
    for (std::int64_t p : a.planes) {
        // Must come before seen[p], which it keeps within bounds. Entries are judged one at a
        // time: {0, 0, 9} reports the repeat, {0, 9, 0} the range.
        if (p < 0 || saturate(p) >= f.numPlanes) return msg::kPlaneOutOfRange;
        if (seen[p]) return msg::kPlaneTwice;
        seen[p] = true;
    }
    // A variable format counts as null and a variable size as 0x0. Neither can match, since the
    // clip has passed its own checks by now.
    const lh::Format* ppFormat = pp.variableFormat ? nullptr : pp.format;
    if (ppFormat != clip.format) return msg::kPpFormat;
    const int ppWidth = pp.variableSize ? 0 : pp.width, ppHeight = pp.variableSize ? 0 : pp.height;
    if (ppWidth != clip.width || ppHeight != clip.height) return msg::kPpDimensions;
    if (pp.frames != clip.frames) return msg::kPpFrames;
    return std::nullopt;
}

// An empty list leaves the key out, so the plugin sees an absent argument and uses its default.
void setInts(lh::Map& m, const char* key, const std::vector<std::int64_t>& v) {
    if (!v.empty()) m.setInts(key, v);
}
void setFloats(lh::Map& m, const char* key, const std::vector<double>& v) {
    if (!v.empty()) m.setFloats(key, v);
}

// A change that the host's own signature check refuses before the plugin
// runs: an unknown name, a value of the wrong type, a second value for a
// scalar, or no clip.
void spoilForHost(FuzzedDataProvider& in, lh::Map& m) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: m.setInt("radius", 2); break;
    case 1: m.setFloat("kerns", 2.0); break;
    case 2: m.setInts("d2", {1, 1}); break;
    default: m.erase("clip"); break;
    }
}

void runOne(FuzzedDataProvider& in) {
    lh::Core& core = fuzzCore(in.ConsumeBool() ? lh::PluginApi::Api3 : lh::PluginApi::Api4);
    const ClipShape clipShape = pickShape(in, core);
    // The order of these draws decides which input bytes feed which argument; changing it gives
    // saved inputs another meaning.
    Arguments a;
    a.diameter = pickInts(in, true);
    a.sdev = pickFloats(in);
    a.idev = pickFloats(in);
    a.cs = pickFloats(in);
    a.d2 = pickInts(in, false);
    a.kerns = pickInts(in, false);
    a.kerni = pickInts(in, false);
    a.restype = pickInts(in, false);
    a.planes = pickInts(in, true);
    const unsigned ppChoice = in.ConsumeIntegralInRange(0, 3);  // 0, 1: none; 2: the clip; 3: another
    // Without a ppclip, or with the clip itself, this copy makes the pp checks in expectedError
    // pass.
    ClipShape ppShape = clipShape;
    if (ppChoice == 3) {
        ppShape = pickShape(in, core);
        if (in.ConsumeBool()) {  // often the same format, its size fitted to the subsampling
            ppShape.format = clipShape.format;
            const int unitW = 1 << clipShape.format->subSamplingW, unitH = 1 << clipShape.format->subSamplingH;
            // Rounds up to a multiple of the unit: width 5 with unit 4 becomes 8.
            ppShape.width = (ppShape.width + unitW - 1) / unitW * unitW;
            ppShape.height = (ppShape.height + unitH - 1) / unitH * unitH;
        }
    }
    const bool spoil = in.ConsumeIntegralInRange(0, 15) == 0;

    {
        // The inner block ends the life of the clips, maps and frame before checkNothingLive runs;
        // moving one out would make it count as a leftover reference.
        lh::Clip clip = makeClip(core, clipShape);
        lh::Map args;
        args.setClip("clip", clip);
        if (ppChoice == 2) args.setClip("ppclip", clip);
        if (ppChoice == 3) args.setClip("ppclip", makeClip(core, ppShape));
        setInts(args, "diameter", a.diameter);
        setFloats(args, "sdev", a.sdev);
        setFloats(args, "idev", a.idev);
        setFloats(args, "cs", a.cs);
        setInts(args, "d2", a.d2);
        setInts(args, "kerns", a.kerns);
        setInts(args, "kerni", a.kerni);
        setInts(args, "restype", a.restype);
        setInts(args, "planes", a.planes);
        if (spoil) spoilForHost(in, args);

        const lh::Map out = core.invoke("lisselmark", "Lisselmark", args);
        const std::optional<std::string> error = out.error();
        if (spoil) {
            // The host words this refusal itself, so only a non-empty error is required.
            if (!error || error->empty()) finding("the host let a spoilt map through");
        } else {
            const std::optional<std::string> expected = expectedError(a, clipShape, ppShape);
            // Comparing optionals also catches the case where creation succeeded although an error
            // was expected.
            if (expected && error != expected)
                finding("expected \"" + *expected + "\", got \"" + error.value_or("no error") + "\"");
            if (!expected && error) finding("unexpected error \"" + *error + "\"");
            if (!error) {
                lh::Clip filtered = out.getClip("clip");
                const lh::VideoInfo& vi = filtered.videoInfo();
                if (vi.format != clipShape.format || vi.width != clipShape.width || vi.height != clipShape.height ||
                    vi.numFrames != clipShape.frames)
                    finding("the output clip does not match the source");
                // Small clips also deliver a frame, which runs init and the routine.
                if (clipShape.width * clipShape.height <= 256) {
                    // A 16x16 clip gets here, a 40x40 one does not.
                    const lh::Frame frame = core.getFrame(filtered, 0);
                    if (&frame.format() != clipShape.format) finding("the output frame has another format");
                }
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
