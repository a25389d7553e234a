// Frame operations of the API 4 table.
#include "api4/api4_functions.h"
#include "api4/api4_support.h"

namespace lisselmark::host::api4 {

VSFrame *VS_CC newVideoFrame(const VSVideoFormat *format, int width, int height, const VSFrame *propSrc,
                             VSCore *core) noexcept {
    static constexpr const char *op = "newVideoFrame";
    return guarded(op, [&]() -> VSFrame * {
        CoreState *c = coreOf(core, op);
        const Format *f = c ? fromVS(*c, format, op) : nullptr;
        if (!f || !detail::checkFrameSize(*c, *f, width, height, op))
            return nullptr;
        return toVS(detail::makeFrame(*c, *f, width, height, propSrc, op));
    });
}

VSFrame *VS_CC newVideoFrame2(const VSVideoFormat *format, int width, int height, const VSFrame **planeSrc,
                              const int *planes, const VSFrame *propSrc, VSCore *core) noexcept {
    static constexpr const char *op = "newVideoFrame2";
    return guarded(op, [&]() -> VSFrame * {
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

const VSFrame *VS_CC addFrameRef(const VSFrame *f) noexcept {
    return guarded("addFrameRef", [&]() -> const VSFrame * { return toVS(detail::newFrameRefTo(f, "addFrameRef")); });
}

void VS_CC freeFrame(const VSFrame *f) noexcept {
    guarded("freeFrame", [&] { detail::freeFrameRef(f, "freeFrame"); });
}

const uint8_t *VS_CC getReadPtr(const VSFrame *f, int plane) noexcept {
    return guarded("getReadPtr", [&]() -> const uint8_t * {
        FrameRefHandle *h = detail::framePlane(f, plane, "getReadPtr");
        return h ? h->frame->read(plane) : nullptr;
    });
}

uint8_t *VS_CC getWritePtr(VSFrame *f, int plane) noexcept {
    return guarded("getWritePtr", [&]() -> uint8_t * {
        FrameRefHandle *h = detail::writablePlane(f, plane, "getWritePtr");
        return h ? h->frame->write(plane) : nullptr;
    });
}

ptrdiff_t VS_CC getStride(const VSFrame *f, int plane) noexcept {
    return guarded("getStride", [&]() -> ptrdiff_t {
        FrameRefHandle *h = detail::framePlane(f, plane, "getStride");
        return h ? h->frame->stride(plane) : 0;
    });
}

int VS_CC getFrameWidth(const VSFrame *f, int plane) noexcept {
    return guarded("getFrameWidth", [&] {
        FrameRefHandle *h = detail::framePlane(f, plane, "getFrameWidth");
        return h ? h->frame->width(plane) : 0;
    });
}

int VS_CC getFrameHeight(const VSFrame *f, int plane) noexcept {
    return guarded("getFrameHeight", [&] {
        FrameRefHandle *h = detail::framePlane(f, plane, "getFrameHeight");
        return h ? h->frame->height(plane) : 0;
    });
}

const VSVideoFormat *VS_CC getVideoFrameFormat(const VSFrame *f) noexcept {
    return guarded("getVideoFrameFormat", [&]() -> const VSVideoFormat * {
        FrameRefHandle *h = detail::liveFrameRef(f, "getVideoFrameFormat");
        return h ? toVS(*h->core, &h->frame->format()) : nullptr;
    });
}

const VSMap *VS_CC getFramePropertiesRO(const VSFrame *f) noexcept {
    return guarded("getFramePropertiesRO", [&]() -> const VSMap * {
        FrameRefHandle *h = detail::liveFrameRef(f, "getFramePropertiesRO");
        return h ? toVS(&h->frame->props) : nullptr;
    });
}

VSMap *VS_CC getFramePropertiesRW(VSFrame *f) noexcept {
    return guarded("getFramePropertiesRW", [&]() -> VSMap * {
        FrameRefHandle *h = detail::writableProps(f, "getFramePropertiesRW");
        return h ? toVS(&h->frame->props) : nullptr;
    });
}

}  // namespace lisselmark::host::api4
