// Format and frame operations of the API 3 table.
#include <memory>

#include "api3/api3_functions.h"
#include "api3/api3_support.h"
#include "internal/face_frames.h"

namespace lisselmark::host::api3 {

namespace {

// The three accepted families are gray, RGB and YUV. Any other constant, cmYCoCg and cmCompat
// included, returns false and leaves *family unwritten, so the result must be tested before family
// is read.
bool colorFamilyOf(int constant, ColorFamily *family) {
    switch (constant) {
    case cmGray: *family = ColorFamily::Gray; return true;
    case cmRGB: *family = ColorFamily::RGB; return true;
    case cmYUV: *family = ColorFamily::YUV; return true;
    default: return false;
    }
}

}  // namespace

// Returns the core's one VSFormat for the requested description, or null when an argument is
// refused. The caller gets a borrowed pointer and has nothing to free.
const VSFormat *VS_CC registerFormat(int colorFamily, int sampleType, int bitsPerSample, int subSamplingW,
                                     int subSamplingH, VSCore *core) noexcept {
    return guarded("registerFormat", [&]() -> const VSFormat * {
        CoreState *c = coreOf(core, "registerFormat");
        ColorFamily family;
        // The order matters: c is tested first, and family holds a value only once colorFamilyOf
        // has succeeded. The sample type has to be checked here because the next statement turns
        // everything that is not stFloat into Integer, so an unknown number would otherwise pass
        // as an integer format.
        if (!c || !colorFamilyOf(colorFamily, &family) || (sampleType != stInteger && sampleType != stFloat))
            return nullptr;
        const Format *format = c->formats().get(family, sampleType == stFloat ? SampleType::Float : SampleType::Integer,
                                                bitsPerSample, subSamplingW, subSamplingH);
        // toVS passes null through, so a null from the format lookup reaches the plugin as null.
        // The same host format gives the same VSFormat address each time.
        return toVS(*c, format);
    });
}

namespace {

// Binds the shared frame operations to the API 3 types. FrameOps is written once against these
// aliases and the two format conversions, so the functions below only pass on their arguments and
// their own name for reports.
struct FrameFace {
    using Frame = VSFrameRef;
    using Format = VSFormat;
    using Map = VSMap;
    using Core = VSCore;
    static const VSFormat *formatOf(CoreState &core, const lisselmark::host::Format *format) {
        return toVS(core, format);
    }
    // A null format, or one that another core handed out, is reported under op and comes back as
    // null.
    static const lisselmark::host::Format *hostFormat(CoreState &core, const VSFormat *format, const char *op) {
        return fromVS(core, format, op);
    }
};

using Ops = detail::FrameOps<FrameFace>;

}  // namespace

VSFrameRef *VS_CC newVideoFrame(const VSFormat *format, int width, int height, const VSFrameRef *propSrc,
                                VSCore *core) noexcept {
    return Ops::newFrame(format, width, height, propSrc, core, "newVideoFrame");
}

VSFrameRef *VS_CC newVideoFrame2(const VSFormat *format, int width, int height, const VSFrameRef **planeSrc,
                                 const int *planes, const VSFrameRef *propSrc, VSCore *core) noexcept {
    return Ops::newFrame2(format, width, height, planeSrc, planes, propSrc, core, "newVideoFrame2");
}

const VSFrameRef *VS_CC cloneFrameRef(const VSFrameRef *f) noexcept { return Ops::addRef(f, "cloneFrameRef"); }

void VS_CC freeFrame(const VSFrameRef *f) noexcept { Ops::free(f, "freeFrame"); }

const uint8_t *VS_CC getReadPtr(const VSFrameRef *f, int plane) noexcept {
    return Ops::readPtr(f, plane, "getReadPtr");
}

uint8_t *VS_CC getWritePtr(VSFrameRef *f, int plane) noexcept { return Ops::writePtr(f, plane, "getWritePtr"); }

int VS_CC getStride(const VSFrameRef *f, int plane) noexcept { return Ops::stride(f, plane, "getStride"); }

int VS_CC getFrameWidth(const VSFrameRef *f, int plane) noexcept { return Ops::width(f, plane, "getFrameWidth"); }

int VS_CC getFrameHeight(const VSFrameRef *f, int plane) noexcept { return Ops::height(f, plane, "getFrameHeight"); }

const VSFormat *VS_CC getFrameFormat(const VSFrameRef *f) noexcept { return Ops::format(f, "getFrameFormat"); }

const VSMap *VS_CC getFramePropsRO(const VSFrameRef *f) noexcept { return Ops::propsRO(f, "getFramePropsRO"); }

VSMap *VS_CC getFramePropsRW(VSFrameRef *f) noexcept { return Ops::propsRW(f, "getFramePropsRW"); }

}  // namespace lisselmark::host::api3
