/*
 * Holds the checks and shared operations behind the plugin-facing calls. Opaque pointers are first
 * resolved to host objects; a bad one is reported under the operation's name and yields null or
 * false, which callers test before going on. The plane helpers build on each other: a live
 * reference, then an existing plane, then permission to write. Frame builders settle their inputs
 * before allocating and return a writable reference, whereas added references and fetched frames
 * come back read-only.
 */
#include "internal/face_common.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lisselmark::host::detail {

void internalFailure(const char *op, const char *what) noexcept {
    std::fprintf(stderr, "host internal failure in %s: %s\n", op, what);
    // Flushed by hand because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

CoreState *coreOf(const void *core, const char *op) {
    if (!core) reportViolation(nullptr, std::string(op) + ": null core");
    return static_cast<CoreState *>(const_cast<void *>(core));
}

MapData *liveMap(const void *map, const char *op) {
    auto *m = static_cast<MapData *>(const_cast<void *>(map));
    if (!m) {
        reportViolation(nullptr, std::string(op) + ": null map");
        return nullptr;
    }
    // The map's own reporter is used only after this tag has matched; until then the report goes
    // out without one.
    if (m->magic != MapData::kMagic) {
        reportViolation(nullptr, std::string(op) + ": not a map of this host (or one already freed)");
        return nullptr;
    }
    return m;
}

FrameContext *contextOf(const void *ctx, const char *op) {
    if (!ctx) reportViolation(nullptr, std::string(op) + ": null frame context");
    return static_cast<FrameContext *>(const_cast<void *>(ctx));
}

void reportOn(const MapData &map, const std::string &what) { reportViolation(map.reporter.get(), what); }

MapData *newPluginMap() {
    auto *m = new MapData;
    // freePluginMap deletes only maps that carry this mark.
    m->pluginOwned = true;
    return m;
}

void freePluginMap(const void *map, const char *op) {
    // Null has to leave here, since liveMap would report it as a violation.
    if (!map) return;
    MapData *m = liveMap(map, op);
    if (!m) return;
    if (!m->pluginOwned) {
        reportOn(*m, std::string(op) + ": the map belongs to the host");
        return;
    }
    delete m;
}

bool checkKey(const char *key, const char *op) {
    if (key) return true;
    reportViolation(nullptr, std::string(op) + ": null key");
    return false;
}

MapData *writableMap(const void *map, const char *key, const char *op) {
    MapData *m = liveMap(map, op);
    // The map is tested before the key, so a call with both null reports only the map.
    if (!m || !checkKey(key, op)) return nullptr;
    // Sealing the owning frame is what closes its properties; a map with no owner passes this
    // test.
    if (m->owner && m->owner->sealed()) {
        reportOn(*m, std::string(op) + ": the properties of a finished frame are read-only");
        return nullptr;
    }
    return m;
}

NodeRefHandle *newNodeRefTo(const NodePtr &node) { return node->core().handles().newNodeRef(node); }

bool checkPlane(const FrameRefHandle &h, int plane, const char *op) {
    const int planes = h.frame->numPlanes();
    // With 3 planes, 0 to 2 pass, while -1 and 3 are reported.
    if (plane >= 0 && plane < planes) return true;
    h.core->report(std::string(op) + ": plane " + std::to_string(plane) + " out of range for a frame with " +
                   std::to_string(planes) + (planes == 1 ? " plane" : " planes"));
    return false;
}

FrameRefHandle *framePlane(const void *f, int plane, const char *op) {
    FrameRefHandle *h = liveFrameRef(f, op);
    return h && checkPlane(*h, plane, op) ? h : nullptr;
}

FrameRefHandle *writablePlane(const void *f, int plane, const char *op) {
    FrameRefHandle *h = framePlane(f, plane, op);
    if (!h) return nullptr;
    // Write permission belongs to the reference and sealing to the frame, so a reference made
    // writable stops being usable for writes once its frame is sealed.
    if (!h->writable || h->frame->sealed()) {
        h->core->report(std::string(op) +
                        ": the frame is read-only (only frames made by newVideoFrame may be written)");
        return nullptr;
    }
    return h;
}

// Takes no plane number because the properties belong to the whole frame.
FrameRefHandle *writableProps(const void *f, const char *op) {
    FrameRefHandle *h = liveFrameRef(f, op);
    if (!h) return nullptr;
    if (!h->writable || h->frame->sealed()) {
        h->core->report(std::string(op) + ": the frame is read-only");
        return nullptr;
    }
    return h;
}

bool checkFrameSize(CoreState &core, const Format &format, int width, int height, const char *op) {
    // The subsampling fields are powers of two: a subSamplingW of 1 gives a step of 2, so width
    // 640 passes and 641 is refused.
    const int stepW = 1 << format.subSamplingW;
    const int stepH = 1 << format.subSamplingH;
    if (width > 0 && height > 0 && width % stepW == 0 && height % stepH == 0) return true;
    core.report(std::string(op) + ": invalid size " + std::to_string(width) + "x" + std::to_string(height) +
                " for format " + format.name);
    return false;
}

FrameRefHandle *makeFrame(CoreState &core, const Format &format, int width, int height, const void *propSrc,
                          const char *op) {
    const FrameRefHandle *src = nullptr;
    // A bad property source ends the call before any frame is allocated.
    if (propSrc && !(src = liveFrameRef(propSrc, op))) return nullptr;
    // shared_from_this requires the core to be held by a shared_ptr already.
    auto frame = std::make_shared<FrameData>(core.shared_from_this(), format, width, height);
    if (src) frame->props = src->frame->props;
    return core.handles().newFrameRef(std::move(frame), true);
}

FrameRefHandle *makeFrameFromPlanes(CoreState &core, const Format &format, int width, int height,
                                    const void *const *planeSrc, const int *planes, const void *propSrc,
                                    const char *op) {
    const FrameRefHandle *sources[3] = {nullptr, nullptr, nullptr};
    // First pass: every source is validated before the new frame exists, so a refusal leaves
    // nothing to undo. A null source is skipped without reading its planes entry, and that plane
    // is not copied later.
    for (int p = 0; p < format.numPlanes; ++p) {
        if (!planeSrc[p]) continue;
        const FrameRefHandle *src = liveFrameRef(planeSrc[p], op);
        if (!src || !checkPlane(*src, planes[p], op)) return nullptr;
        const FrameData &from = *src->frame;
        // Plane 0 has the full size and the others are shifted down: 640x480 with both shifts at 1
        // needs 320x240 sources for planes 1 and 2.
        const int w = p == 0 ? width : width >> format.subSamplingW;
        const int h = p == 0 ? height : height >> format.subSamplingH;
        // The selected plane's size and the bytes per sample are compared, not the whole format,
        // so plane 0 of one frame may fill plane 2 of another.
        if (from.width(planes[p]) != w || from.height(planes[p]) != h ||
            from.format().bytesPerSample != format.bytesPerSample) {
            core.report(std::string(op) + ": plane " + std::to_string(planes[p]) + " of the source for plane " +
                        std::to_string(p) + " does not fit the new frame");
            return nullptr;
        }
        sources[p] = src;
    }
    FrameRefHandle *out = makeFrame(core, format, width, height, propSrc, op);
    if (!out) return nullptr;
    for (int p = 0; p < format.numPlanes; ++p)
        if (sources[p]) out->frame->copyPlane(p, *sources[p]->frame, planes[p]);
    return out;
}

FrameRefHandle *newFrameRefTo(const void *f, const char *op) {
    FrameRefHandle *h = liveFrameRef(f, op);
    // The new handle refers to the same frame rather than a copy, and false makes it read-only
    // even when the first handle is writable.
    return h ? h->core->handles().newFrameRef(h->frame, false) : nullptr;
}

std::string videoInfoProblem(const VideoInfo &vi) {
    if (vi.numFrames <= 0) return "numFrames " + std::to_string(vi.numFrames) + " is not positive";
    // 0x0 passes, but 640x0 does not: both dimensions are zero or neither is.
    if (vi.width < 0 || vi.height < 0 || (vi.width == 0) != (vi.height == 0))
        return "size " + std::to_string(vi.width) + "x" + std::to_string(vi.height) + " is invalid";
    const Format *format = vi.format;
    if (format && vi.width > 0 &&
        (vi.width % (1 << format->subSamplingW) != 0 || vi.height % (1 << format->subSamplingH) != 0))
        return "size does not fit the subsampling of " + format->name;
    // A rate of 0/0 is accepted, while 25/0 and 0/1 are refused.
    if (vi.fpsNum < 0 || vi.fpsDen < 0 || (vi.fpsNum == 0) != (vi.fpsDen == 0)) return "frame rate is invalid";
    return {};
}

FrameRefHandle *fetchFrame(int n, const void *node, const void *frameCtx, const char *op) {
    NodeRefHandle *h = liveNodeRef(node, op);
    FrameContext *ctx = contextOf(frameCtx, op);
    // Both arguments are resolved before this test, so a call with two bad pointers gets a report
    // for each.
    if (!h || !ctx) return nullptr;
    FramePtr frame = ctx->fetch(*h->node, n, op);
    return frame ? h->core->handles().newFrameRef(std::move(frame), false) : nullptr;
}

void setFrameError(const char *message, const void *frameCtx, const char *op) {
    // A null message still sets an error, with empty text.
    if (FrameContext *ctx = contextOf(frameCtx, op)) ctx->setError(message ? message : "");
}

}  // namespace lisselmark::host::detail
