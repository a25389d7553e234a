// The frame operations whose logic is the same in every face, over a face's
// traits: `Frame`, `Format`, `Map` and `Core` (its table types) and
// `formatOf`/`hostFormat` (its conversions between a host format and its
// own). Each face instantiates these in its own translation unit and passes
// its own operation names, which appear in every message.
#ifndef LISSELMARK_HOST_INTERNAL_FACE_FRAMES_H
#define LISSELMARK_HOST_INTERNAL_FACE_FRAMES_H

#include <cstdint>
#include <string>

#include "internal/face_common.h"

namespace lisselmark::host::detail {

// A Frame pointer handed to a plugin is a FrameRefHandle address under the face's type, and each
// call turns it back through the checks of face_common.h before touching the frame. When a check
// gives null, the pointer calls return null and the plane measures return 0. The bodies run inside
// guarded, so an exception ends the process instead of unwinding into plugin code.
template <class Face>
struct FrameOps {
    using Frame = typename Face::Frame;
    using FaceFormat = typename Face::Format;
    using Map = typename Face::Map;
    using Core = typename Face::Core;

    static Frame *toFace(FrameRefHandle *h) { return reinterpret_cast<Frame *>(h); }

    static Frame *newFrame(const FaceFormat *format, int width, int height, const Frame *propSrc, Core *core,
                           const char *op) {
        return guarded(op, [&]() -> Frame * {
            CoreState *c = coreOf(core, op);
            // A null core leaves f null as well, so the single test of f on the next line also
            // protects the uses of *c.
            const Format *f = c ? Face::hostFormat(*c, format, op) : nullptr;
            if (!f || !checkFrameSize(*c, *f, width, height, op)) return nullptr;
            // Running out of memory is turned into null for the making of the frame alone. The
            // failure is counted on the core, where FilterNode::produce looks for it. A bad_alloc
            // from the checks above would reach guarded and stop the process.
            return toFace(nullWhenOutOfMemory(*c, [&] { return makeFrame(*c, *f, width, height, propSrc, op); }));
        });
    }

    static Frame *newFrame2(const FaceFormat *format, int width, int height, const Frame **planeSrc, const int *planes,
                            const Frame *propSrc, Core *core, const char *op) {
        return guarded(op, [&]() -> Frame * {
            CoreState *c = coreOf(core, op);
            const Format *f = c ? Face::hostFormat(*c, format, op) : nullptr;
            if (!f || !checkFrameSize(*c, *f, width, height, op)) return nullptr;
            // Both lists are needed even when the caller wants no plane copied, because the loop
            // below reads planeSrc for each plane of the format.
            if (!planeSrc || !planes) {
                c->report(std::string(op) + ": null plane source list");
                return nullptr;
            }
            // A const Frame ** does not convert to const void *const *, so the pointers are copied
            // one by one. Entries past numPlanes are not read from the caller's list: with one
            // plane, planeSrc[0] is taken and the other two sources stay null.
            const void *sources[3] = {nullptr, nullptr, nullptr};
            for (int p = 0; p < f->numPlanes; ++p) sources[p] = planeSrc[p];
            return toFace(nullWhenOutOfMemory(
                *c, [&] { return makeFrameFromPlanes(*c, *f, width, height, sources, planes, propSrc, op); }));
        });
    }

    static const Frame *addRef(const Frame *f, const char *op) {
        return guarded(op, [&]() -> const Frame * { return toFace(newFrameRefTo(f, op)); });
    }

    static void free(const Frame *f, const char *op) {
        guarded(op, [&] { freeFrameRef(f, op); });
    }

    static const uint8_t *readPtr(const Frame *f, int plane, const char *op) {
        return guarded(op, [&]() -> const uint8_t * {
            FrameRefHandle *h = framePlane(f, plane, op);
            // The pointer leads straight into the frame's plane buffer, with no copy made, so it
            // must not be used once the frame is gone. Rows lie stride bytes apart.
            return h ? h->frame->read(plane) : nullptr;
        });
    }

    static uint8_t *writePtr(Frame *f, int plane, const char *op) {
        return guarded(op, [&]() -> uint8_t * {
            // FrameData::write checks nothing itself, neither the plane number nor the seal, so
            // the handle has to pass writablePlane first.
            FrameRefHandle *h = writablePlane(f, plane, op);
            return h ? h->frame->write(plane) : nullptr;
        });
    }

    static int stride(const Frame *f, int plane, const char *op) {
        return guarded(op, [&] {
            FrameRefHandle *h = framePlane(f, plane, op);
            return h ? h->frame->stride(plane) : 0;
        });
    }

    static int width(const Frame *f, int plane, const char *op) {
        return guarded(op, [&] {
            FrameRefHandle *h = framePlane(f, plane, op);
            // Measured in samples, not bytes, and after subsampling: a frame 640 wide with
            // subSamplingW 1 gives 640 for plane 0 and 320 for plane 1.
            return h ? h->frame->width(plane) : 0;
        });
    }

    static int height(const Frame *f, int plane, const char *op) {
        return guarded(op, [&] {
            FrameRefHandle *h = framePlane(f, plane, op);
            return h ? h->frame->height(plane) : 0;
        });
    }

    static const FaceFormat *format(const Frame *f, const char *op) {
        return guarded(op, [&]() -> const FaceFormat * {
            FrameRefHandle *h = liveFrameRef(f, op);
            // The handle carries its core, which the conversion to the face's format needs, so the
            // caller passes no core.
            return h ? Face::formatOf(*h->core, &h->frame->format()) : nullptr;
        });
    }

    static const Map *propsRO(const Frame *f, const char *op) {
        return guarded(op, [&]() -> const Map * {
            FrameRefHandle *h = liveFrameRef(f, op);
            // This is the address of the frame's own map, not a copy. It lives as long as the
            // frame and must not be given to the map free call, which refuses maps of the host.
            return h ? reinterpret_cast<const Map *>(&h->frame->props) : nullptr;
        });
    }

    static Map *propsRW(Frame *f, const char *op) {
        return guarded(op, [&]() -> Map * {
            // The same map as propsRO gives; the difference lies in this check that the properties
            // may still be written.
            FrameRefHandle *h = writableProps(f, op);
            return h ? reinterpret_cast<Map *>(&h->frame->props) : nullptr;
        });
    }
};

}  // namespace lisselmark::host::detail

#endif
