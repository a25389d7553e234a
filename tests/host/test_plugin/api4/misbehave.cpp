/*
 * Copies its source clip but breaks one rule of the API 4 interface, picked by name. Some faults
 * are committed while the filter is created, some when source frames are requested, most in commit
 * once the source frame is ready, and one when the instance is freed. Frames not chosen for a
 * fault are plain copies, so a failure can be pinned to a single frame.
 */
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "filters.h"

namespace hosttest::api4 {

namespace {

struct Misbehave {
    VSNode *node;
    const VSVideoInfo *vi;
    std::string fault;
    int at;
    // Guards kept and returned, because the filter normally runs as fmParallel and frames may be
    // computed at the same time.
    std::mutex mutex;
    std::vector<const VSFrame *> kept;  // "leak": references held until free
    VSFrame *returned = nullptr;        // "writereturned": a frame already handed back
};

bool is(const Misbehave *d, const char *fault) { return d->fault == fault; }

// Takes all planes and the properties from src. It does not consume src, so the caller still has
// to free it. Three entries suffice for every format, and one with fewer planes uses only the
// first ones.
VSFrame *copyOf(const VSFrame *src, VSCore *core, const VSAPI *vsapi) {
    const VSFrame *planeSrc[3] = {src, src, src};
    const int planes[3] = {0, 1, 2};
    return vsapi->newVideoFrame2(vsapi->getVideoFrameFormat(src), vsapi->getFrameWidth(src, 0),
                                 vsapi->getFrameHeight(src, 0), planeSrc, planes, src, core);
}

// The fault at frame n, after the source frame was fetched. Returns what the
// filter hands back.
const VSFrame *commit(Misbehave *d, int n, const VSFrame *src, VSFrameContext *frameCtx, VSCore *core,
                      const VSAPI *vsapi) {
    // Branches that return have already dealt with src. The others fall through to the copy at the
    // end, which frees it, so the filter still yields a frame if the host's handler returns.
    if (is(d, "unrequested")) {
        // Picks a neighbour that was never requested: frame 1 for n = 0, or frame 1 for n = 2 in a
        // clip of three.
        const int other = n + 1 < d->vi->numFrames ? n + 1 : n - 1;
        vsapi->getFrameFilter(other, d->node, frameCtx);
    } else if (is(d, "requestlate")) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
    } else if (is(d, "wrongsize")) {
        VSFrame *dst = vsapi->newVideoFrame(&d->vi->format, d->vi->width * 2, d->vi->height, src, core);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "wrongformat")) {
        VSVideoFormat other = d->vi->format;
        other.bitsPerSample = other.bitsPerSample == 8 ? 16 : 8;
        // Kept consistent with the new depth, so that the frame can be created and the mismatch
        // appears only when it is returned.
        other.bytesPerSample = other.bitsPerSample == 8 ? 1 : 2;
        VSFrame *dst = vsapi->newVideoFrame(&other, d->vi->width, d->vi->height, src, core);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "badformat")) {
        VSVideoFormat inconsistent = d->vi->format;
        inconsistent.bytesPerSample = 2 * inconsistent.bytesPerSample;
        vsapi->newVideoFrame(&inconsistent, d->vi->width, d->vi->height, src, core);
    } else if (is(d, "doublefree")) {
        VSFrame *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "constwrite")) {
        vsapi->getWritePtr(const_cast<VSFrame *>(src), 0)[0] = 0;
    } else if (is(d, "absentkey")) {
        vsapi->mapGetInt(vsapi->getFramePropertiesRO(src), "NoSuchKey", 0, nullptr);
    } else if (is(d, "planerange")) {
        // Planes count from 0, so numPlanes is the first index out of range: 1 for a gray frame.
        vsapi->getReadPtr(src, vsapi->getVideoFrameFormat(src)->numPlanes);
    } else if (is(d, "usefreed")) {
        vsapi->freeFrame(src);
        vsapi->getReadPtr(src, 0);
        // Returns here because the shared ending would read and free src once more.
        return nullptr;
    } else if (is(d, "freeunknown")) {
        uint64_t fake[8] = {};
        vsapi->freeFrame(reinterpret_cast<const VSFrame *>(fake));
    } else if (is(d, "error")) {
        vsapi->setFilterError(("Misbehave: failure at frame " + std::to_string(n)).c_str(), frameCtx);
        vsapi->freeFrame(src);
        return nullptr;
    } else if (is(d, "errorwithframe")) {
        vsapi->setFilterError("Misbehave: failed but returned a frame", frameCtx);
        VSFrame *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "noframe")) {
        vsapi->freeFrame(src);
        return nullptr;
    } else if (is(d, "passthrough")) {
        // The reference itself goes to the host, so it must not be freed here.
        return src;
    } else if (is(d, "leak")) {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Takes an extra reference, so the shared ending can still free src.
        d->kept.push_back(vsapi->addFrameRef(src));
    } else if (is(d, "writereturned")) {
        VSFrame *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        std::lock_guard<std::mutex> lock(d->mutex);
        // Remembers the pointer without a reference of its own; ownership goes to the host with
        // the return.
        d->returned = dst;
        return dst;
    }
    VSFrame *dst = copyOf(src, core, vsapi);
    vsapi->freeFrame(src);
    return dst;
}

const VSFrame *VS_CC misbehaveGetFrame(int n, int activationReason, void *instanceData, void **,
                                       VSFrameContext *frameCtx, VSCore *core, const VSAPI *vsapi) {
    auto *d = static_cast<Misbehave *>(instanceData);
    if (activationReason == arInitial) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
        // The extra request contradicts the rpStrictSpatial declaration made at creation.
        if (is(d, "strictspatial") && n == d->at)
            vsapi->requestFrameFilter(n + 1 < d->vi->numFrames ? n + 1 : n - 1, d->node, frameCtx);
        return nullptr;
    }
    if (activationReason != arAllFramesReady) return nullptr;
    const VSFrame *src = vsapi->getFrameFilter(n, d->node, frameCtx);
    // The leak happens at every frame; all other per-frame faults wait for frame at.
    const bool faultHere = is(d, "leak") || n == d->at;
    if (!faultHere) {
        VSFrame *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        return dst;
    }
    return commit(d, n, src, frameCtx, core, vsapi);
}

void VS_CC misbehaveFree(void *instanceData, VSCore *, const VSAPI *vsapi) {
    auto *d = static_cast<Misbehave *>(instanceData);
    // This write is the writereturned fault itself: the frame was given to the host earlier. The
    // pointer is null for every other fault.
    if (d->returned) vsapi->getWritePtr(d->returned, 0)[0] = 0;
    for (const VSFrame *f : d->kept) vsapi->freeFrame(f);
    vsapi->freeNode(d->node);
    delete d;
}

}  // namespace

void VS_CC misbehaveCreate(const VSMap *in, VSMap *out, void *, VSCore *core, const VSAPI *vsapi) {
    int err = 0;
    VSNode *node = vsapi->mapGetNode(in, "clip", 0, nullptr);
    std::string fault = vsapi->mapGetData(in, "fault", 0, nullptr);
    int at = static_cast<int>(vsapi->mapGetInt(in, "at", 0, &err));
    if (err) at = 0;
    if (fault == "createabsent") {
        // Passing no error pointer for a missing key is the violation. If the handler returns,
        // creation goes on as usual.
        vsapi->mapGetInt(in, "nothere", 0, nullptr);
    } else if (fault == "nodedoublefree") {
        vsapi->freeNode(node);
        vsapi->freeNode(node);
        vsapi->mapSetError(out, "Misbehave: gave up");
        // Must leave before an instance is built, since the node reference is already gone.
        return;
    }
    auto *d = new Misbehave{node, vsapi->getVideoInfo(node), fault, at, {}, {}, nullptr};
    // The faults alter this copy, while d->vi keeps describing the real source.
    VSVideoInfo vi = *d->vi;
    VSFilterDependency deps[] = {{node, rpStrictSpatial}};
    int numDeps = 1;
    int mode = fmParallel;
    if (fault == "badvi")
        vi.numFrames = 0;
    else if (fault == "shortdep")
        vi.numFrames += 1;
    else if (fault == "badmode")
        mode = 7;
    else if (fault == "badpattern")
        deps[0].requestPattern = 9;
    else if (fault == "undeclared")
        numDeps = 0;
    vsapi->createVideoFilter(out, "Misbehave", &vi, misbehaveGetFrame, misbehaveFree, mode, deps, numDeps, d, core);
}

}  // namespace hosttest::api4
