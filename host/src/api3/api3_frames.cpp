// Format and frame operations of the API 3 table.
#include <memory>

#include "api3/api3_functions.h"
#include "api3/api3_support.h"

namespace lisselmark::host::api3 {

namespace {

bool colorFamilyOf(int constant, ColorFamily *family) {
    switch (constant) {
    case cmGray: *family = ColorFamily::Gray; return true;
    case cmRGB: *family = ColorFamily::RGB; return true;
    case cmYUV: *family = ColorFamily::YUV; return true;
    default: return false;
    }
}

}  // namespace

const VSFormat *VS_CC registerFormat(int colorFamily, int sampleType, int bitsPerSample, int subSamplingW,
                                     int subSamplingH, VSCore *core) noexcept {
    return guarded("registerFormat", [&]() -> const VSFormat * {
        CoreState *c = coreOf(core, "registerFormat");
        ColorFamily family;
        if (!c || !colorFamilyOf(colorFamily, &family) || (sampleType != stInteger && sampleType != stFloat))
            return nullptr;
        const Format *format = c->formats().get(family, sampleType == stFloat ? SampleType::Float : SampleType::Integer,
                                                bitsPerSample, subSamplingW, subSamplingH);
        return toVS(*c, format);
    });
}

VSFrameRef *VS_CC newVideoFrame(const VSFormat *format, int width, int height, const VSFrameRef *propSrc,
                                VSCore *core) noexcept {
    return guarded("newVideoFrame", [&]() -> VSFrameRef * {
        CoreState *c = coreOf(core, "newVideoFrame");
        const Format *f = c ? fromVS(*c, format, "newVideoFrame") : nullptr;
        if (!f || !detail::checkFrameSize(*c, *f, width, height, "newVideoFrame"))
            return nullptr;
        return toVS(detail::makeFrame(*c, *f, width, height, propSrc, "newVideoFrame"));
    });
}

VSFrameRef *VS_CC newVideoFrame2(const VSFormat *format, int width, int height, const VSFrameRef **planeSrc,
                                 const int *planes, const VSFrameRef *propSrc, VSCore *core) noexcept {
    static constexpr const char *op = "newVideoFrame2";
    return guarded(op, [&]() -> VSFrameRef * {
        CoreState *c = coreOf(core, op);
        const Format *f = c ? fromVS(*c, format, op) : nullptr;
        if (!f || !detail::checkFrameSize(*c, *f, width, height, op))
            return nullptr;
        if (!planeSrc || !planes) {
            c->report(std::string(op) + ": null plane source list");
            return nullptr;
        }
        const void *sources[3] = {nullptr, nullptr, nullptr};
        for (int p = 0; p < f->numPlanes; ++p)
            sources[p] = planeSrc[p];
        return toVS(detail::makeFrameFromPlanes(*c, *f, width, height, sources, planes, propSrc, op));
    });
}

const VSFrameRef *VS_CC cloneFrameRef(const VSFrameRef *f) noexcept {
    return guarded("cloneFrameRef", [&]() -> const VSFrameRef * {
        return toVS(detail::newFrameRefTo(f, "cloneFrameRef"));
    });
}

void VS_CC freeFrame(const VSFrameRef *f) noexcept {
    guarded("freeFrame", [&] { detail::freeFrameRef(f, "freeFrame"); });
}

const uint8_t *VS_CC getReadPtr(const VSFrameRef *f, int plane) noexcept {
    return guarded("getReadPtr", [&]() -> const uint8_t * {
        FrameRefHandle *h = detail::framePlane(f, plane, "getReadPtr");
        return h ? h->frame->read(plane) : nullptr;
    });
}

uint8_t *VS_CC getWritePtr(VSFrameRef *f, int plane) noexcept {
    return guarded("getWritePtr", [&]() -> uint8_t * {
        FrameRefHandle *h = detail::writablePlane(f, plane, "getWritePtr");
        return h ? h->frame->write(plane) : nullptr;
    });
}

int VS_CC getStride(const VSFrameRef *f, int plane) noexcept {
    return guarded("getStride", [&] {
        FrameRefHandle *h = detail::framePlane(f, plane, "getStride");
        return h ? h->frame->stride(plane) : 0;
    });
}

int VS_CC getFrameWidth(const VSFrameRef *f, int plane) noexcept {
    return guarded("getFrameWidth", [&] {
        FrameRefHandle *h = detail::framePlane(f, plane, "getFrameWidth");
        return h ? h->frame->width(plane) : 0;
    });
}

int VS_CC getFrameHeight(const VSFrameRef *f, int plane) noexcept {
    return guarded("getFrameHeight", [&] {
        FrameRefHandle *h = detail::framePlane(f, plane, "getFrameHeight");
        return h ? h->frame->height(plane) : 0;
    });
}

const VSFormat *VS_CC getFrameFormat(const VSFrameRef *f) noexcept {
    return guarded("getFrameFormat", [&]() -> const VSFormat * {
        FrameRefHandle *h = detail::liveFrameRef(f, "getFrameFormat");
        return h ? toVS(*h->core, &h->frame->format()) : nullptr;
    });
}

const VSMap *VS_CC getFramePropsRO(const VSFrameRef *f) noexcept {
    return guarded("getFramePropsRO", [&]() -> const VSMap * {
        FrameRefHandle *h = detail::liveFrameRef(f, "getFramePropsRO");
        return h ? toVS(&h->frame->props) : nullptr;
    });
}

VSMap *VS_CC getFramePropsRW(VSFrameRef *f) noexcept {
    return guarded("getFramePropsRW", [&]() -> VSMap * {
        FrameRefHandle *h = detail::writableProps(f, "getFramePropsRW");
        return h ? toVS(&h->frame->props) : nullptr;
    });
}

}  // namespace lisselmark::host::api3
