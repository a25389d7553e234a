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

// Checks the size of a new frame of `format`.
bool checkSize(CoreState &core, const Format &format, int width, int height, const char *op) {
    const int stepW = 1 << format.subSamplingW;
    const int stepH = 1 << format.subSamplingH;
    if (width > 0 && height > 0 && width % stepW == 0 && height % stepH == 0)
        return true;
    core.report(std::string(op) + ": invalid size " + std::to_string(width) + "x" + std::to_string(height) +
                " for format " + format.name);
    return false;
}

// A new writable frame, properties copied from propSrc when given.
FrameRefHandle *makeFrame(CoreState &core, const Format &format, int width, int height,
                          const VSFrameRef *propSrc, const char *op) {
    const FrameRefHandle *src = nullptr;
    if (propSrc && !(src = detail::liveFrameRef(propSrc, op)))
        return nullptr;
    auto frame = std::make_shared<FrameData>(core.shared_from_this(), format, width, height);
    if (src)
        frame->props = src->frame->props;
    return core.handles().newFrameRef(std::move(frame), true);
}

// A live reference whose plane `plane` exists, or null after reporting.
FrameRefHandle *framePlane(const VSFrameRef *f, int plane, const char *op) {
    FrameRefHandle *h = detail::liveFrameRef(f, op);
    return h && checkPlane(*h, plane, op) ? h : nullptr;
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
        if (!f || !checkSize(*c, *f, width, height, "newVideoFrame"))
            return nullptr;
        return toVS(makeFrame(*c, *f, width, height, propSrc, "newVideoFrame"));
    });
}

VSFrameRef *VS_CC newVideoFrame2(const VSFormat *format, int width, int height, const VSFrameRef **planeSrc,
                                 const int *planes, const VSFrameRef *propSrc, VSCore *core) noexcept {
    static constexpr const char *op = "newVideoFrame2";
    return guarded(op, [&]() -> VSFrameRef * {
        CoreState *c = coreOf(core, op);
        const Format *f = c ? fromVS(*c, format, op) : nullptr;
        if (!f || !checkSize(*c, *f, width, height, op))
            return nullptr;
        if (!planeSrc || !planes) {
            c->report(std::string(op) + ": null plane source list");
            return nullptr;
        }
        const FrameRefHandle *sources[3] = {nullptr, nullptr, nullptr};
        for (int p = 0; p < f->numPlanes; ++p) {
            if (!planeSrc[p])
                continue;
            const FrameRefHandle *src = detail::liveFrameRef(planeSrc[p], op);
            if (!src || !checkPlane(*src, planes[p], op))
                return nullptr;
            const FrameData &from = *src->frame;
            const int w = p == 0 ? width : width >> f->subSamplingW;
            const int h = p == 0 ? height : height >> f->subSamplingH;
            if (from.width(planes[p]) != w || from.height(planes[p]) != h ||
                from.format().bytesPerSample != f->bytesPerSample) {
                c->report(std::string(op) + ": plane " + std::to_string(planes[p]) + " of the source for plane " +
                          std::to_string(p) + " does not fit the new frame");
                return nullptr;
            }
            sources[p] = src;
        }
        FrameRefHandle *out = makeFrame(*c, *f, width, height, propSrc, op);
        if (!out)
            return nullptr;
        for (int p = 0; p < f->numPlanes; ++p)
            if (sources[p])
                out->frame->copyPlane(p, *sources[p]->frame, planes[p]);
        return toVS(out);
    });
}

const VSFrameRef *VS_CC cloneFrameRef(const VSFrameRef *f) noexcept {
    return guarded("cloneFrameRef", [&]() -> const VSFrameRef * {
        FrameRefHandle *h = detail::liveFrameRef(f, "cloneFrameRef");
        return h ? toVS(h->core->handles().newFrameRef(h->frame, false)) : nullptr;
    });
}

void VS_CC freeFrame(const VSFrameRef *f) noexcept {
    guarded("freeFrame", [&] { detail::freeFrameRef(f, "freeFrame"); });
}

const uint8_t *VS_CC getReadPtr(const VSFrameRef *f, int plane) noexcept {
    return guarded("getReadPtr", [&]() -> const uint8_t * {
        FrameRefHandle *h = framePlane(f, plane, "getReadPtr");
        return h ? h->frame->read(plane) : nullptr;
    });
}

uint8_t *VS_CC getWritePtr(VSFrameRef *f, int plane) noexcept {
    return guarded("getWritePtr", [&]() -> uint8_t * {
        FrameRefHandle *h = framePlane(f, plane, "getWritePtr");
        if (!h)
            return nullptr;
        if (!h->writable || h->frame->sealed()) {
            h->core->report("getWritePtr: the frame is read-only (only frames made by newVideoFrame may be written)");
            return nullptr;
        }
        return h->frame->write(plane);
    });
}

int VS_CC getStride(const VSFrameRef *f, int plane) noexcept {
    return guarded("getStride", [&] {
        FrameRefHandle *h = framePlane(f, plane, "getStride");
        return h ? h->frame->stride(plane) : 0;
    });
}

int VS_CC getFrameWidth(const VSFrameRef *f, int plane) noexcept {
    return guarded("getFrameWidth", [&] {
        FrameRefHandle *h = framePlane(f, plane, "getFrameWidth");
        return h ? h->frame->width(plane) : 0;
    });
}

int VS_CC getFrameHeight(const VSFrameRef *f, int plane) noexcept {
    return guarded("getFrameHeight", [&] {
        FrameRefHandle *h = framePlane(f, plane, "getFrameHeight");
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
        FrameRefHandle *h = detail::liveFrameRef(f, "getFramePropsRW");
        if (!h)
            return nullptr;
        if (!h->writable || h->frame->sealed()) {
            h->core->report("getFramePropsRW: the frame is read-only");
            return nullptr;
        }
        return toVS(&h->frame->props);
    });
}

}  // namespace lisselmark::host::api3
