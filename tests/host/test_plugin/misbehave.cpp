/*
 * Passes a clip through as frame copies and, at a chosen frame or at creation, init or free,
 * breaks an API rule or takes an unusual path picked by name, so that a host's handling of it can
 * be tested. misbehaveGetFrame fetches the source frame and gives it to commit when the fault is
 * due; commit must then free or return it. Its branches either return a result of their own or go
 * on to an ordinary copy. What a fault stores stays in the instance until misbehaveFree.
 */
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "filters.h"

namespace hosttest {

namespace {

struct Misbehave {
    VSNodeRef *node;
    const VSVideoInfo *vi;
    // An unknown name matches no branch, so the filter then only copies frames.
    std::string fault;
    int at;
    // Guards kept and returned, since the filter is fmParallel and frames may be produced on
    // several threads at once.
    std::mutex mutex;
    std::vector<const VSFrameRef *> kept;  // "leak": references held until free
    VSFrameRef *returned = nullptr;        // "writereturned": a frame already handed back
};

bool is(const Misbehave *d, const char *fault) { return d->fault == fault; }

void VS_CC misbehaveInit(VSMap *, VSMap *, void **instanceData, VSNode *node, VSCore *, const VSAPI *vsapi) {
    auto *d = static_cast<Misbehave *>(*instanceData);
    if (is(d, "noinit")) return;
    if (is(d, "badvi")) {
        VSVideoInfo vi = *d->vi;
        vi.numFrames = 0;
        vsapi->setVideoInfo(&vi, 1, node);
        return;
    }
    vsapi->setVideoInfo(d->vi, 1, node);
}

// The new frame takes its planes and properties from src and is a separate reference; the caller
// still has to free src.
VSFrameRef *copyOf(const VSFrameRef *src, VSCore *core, const VSAPI *vsapi) {
    const VSFormat *fi = vsapi->getFrameFormat(src);
    const VSFrameRef *planeSrc[3] = {src, src, src};
    const int planes[3] = {0, 1, 2};
    return vsapi->newVideoFrame2(fi, vsapi->getFrameWidth(src, 0), vsapi->getFrameHeight(src, 0), planeSrc, planes, src,
                                 core);
}

// The fault at frame n, after the source frame was fetched. Returns what the
// filter hands back.
const VSFrameRef *commit(Misbehave *d, int n, const VSFrameRef *src, VSFrameContext *frameCtx, VSCore *core,
                         const VSAPI *vsapi) {
    if (is(d, "unrequested")) {
        // Picks a neighbour that exists in clips of two or more frames: of 10 frames, 3 gives 4
        // and 9 gives 8.
        const int other = n + 1 < d->vi->numFrames ? n + 1 : n - 1;
        vsapi->getFrameFilter(other, d->node, frameCtx);
    } else if (is(d, "requestlate")) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
    } else if (is(d, "wrongsize")) {
        VSFrameRef *dst = vsapi->newVideoFrame(d->vi->format, d->vi->width * 2, d->vi->height, src, core);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "wrongformat")) {
        // The depth is chosen to differ from the source: 8 bits become 16 and any other depth
        // becomes 8.
        const int bits = d->vi->format->bitsPerSample == 8 ? 16 : 8;
        const VSFormat *other = vsapi->registerFormat(cmGray, stInteger, bits, 0, 0, core);
        VSFrameRef *dst = vsapi->newVideoFrame(other, d->vi->width, d->vi->height, src, core);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "doublefree")) {
        VSFrameRef *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "constwrite")) {
        // The branches without a return go on to the copy at the end, so the host still gets a
        // normal frame if the call comes back.
        vsapi->getWritePtr(const_cast<VSFrameRef *>(src), 0)[0] = 0;
    } else if (is(d, "absentkey")) {
        vsapi->propGetInt(vsapi->getFramePropsRO(src), "NoSuchKey", 0, nullptr);
    } else if (is(d, "planerange")) {
        vsapi->getReadPtr(src, vsapi->getFrameFormat(src)->numPlanes);
    } else if (is(d, "usefreed")) {
        vsapi->freeFrame(src);
        vsapi->getReadPtr(src, 0);
        return nullptr;
    } else if (is(d, "freeunknown")) {
        // A zeroed block posing as a frame, which the host never issued.
        uint64_t fake[8] = {};
        vsapi->freeFrame(reinterpret_cast<const VSFrameRef *>(fake));
    } else if (is(d, "error")) {
        vsapi->setFilterError(("Misbehave: failure at frame " + std::to_string(n)).c_str(), frameCtx);
        vsapi->freeFrame(src);
        return nullptr;
    } else if (is(d, "errorwithframe")) {
        vsapi->setFilterError("Misbehave: failed but returned a frame", frameCtx);
        VSFrameRef *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        return dst;
    } else if (is(d, "noframe")) {
        vsapi->freeFrame(src);
        return nullptr;
    } else if (is(d, "passthrough")) {
        // No copy and no free: the reference from getFrameFilter itself goes to the host.
        return src;
    } else if (is(d, "leak")) {
        std::lock_guard<std::mutex> lock(d->mutex);
        // The clone is an extra reference, so freeing src below doesn't release the frame.
        d->kept.push_back(vsapi->cloneFrameRef(src));
    } else if (is(d, "writereturned")) {
        VSFrameRef *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        std::lock_guard<std::mutex> lock(d->mutex);
        // Only the address is stored; the one reference goes to the host, and misbehaveFree writes
        // through this address later.
        d->returned = dst;
        return dst;
    }
    VSFrameRef *dst = copyOf(src, core, vsapi);
    vsapi->freeFrame(src);
    return dst;
}

const VSFrameRef *VS_CC misbehaveGetFrame(int n, int activationReason, void **instanceData, void **,
                                          VSFrameContext *frameCtx, VSCore *core, const VSAPI *vsapi) {
    auto *d = static_cast<Misbehave *>(*instanceData);
    if (activationReason == arInitial) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
        return nullptr;
    }
    if (activationReason != arAllFramesReady) return nullptr;
    const VSFrameRef *src = vsapi->getFrameFilter(n, d->node, frameCtx);
    // leak acts at every frame, whatever at is; the other faults in commit wait for frame at.
    const bool faultHere = is(d, "leak") || n == d->at;
    if (!faultHere) {
        VSFrameRef *dst = copyOf(src, core, vsapi);
        vsapi->freeFrame(src);
        return dst;
    }
    return commit(d, n, src, frameCtx, core, vsapi);
}

void VS_CC misbehaveFree(void *instanceData, VSCore *, const VSAPI *vsapi) {
    auto *d = static_cast<Misbehave *>(instanceData);
    if (d->returned) vsapi->getWritePtr(d->returned, 0)[0] = 0;
    for (const VSFrameRef *f : d->kept) vsapi->freeFrame(f);
    vsapi->freeNode(d->node);
    delete d;
}

}  // namespace

void VS_CC misbehaveCreate(const VSMap *in, VSMap *out, void *, VSCore *core, const VSAPI *vsapi) {
    int err = 0;
    VSNodeRef *node = vsapi->propGetNode(in, "clip", 0, nullptr);
    std::string fault = vsapi->propGetData(in, "fault", 0, nullptr);
    int at = static_cast<int>(vsapi->propGetInt(in, "at", 0, &err));
    if (err) at = 0;
    // createabsent goes on to create the filter if the host lets the call return, while
    // nodedoublefree ends here with an error and allocates no instance.
    if (fault == "createabsent") {
        vsapi->propGetInt(in, "nothere", 0, nullptr);
    } else if (fault == "nodedoublefree") {
        vsapi->freeNode(node);
        vsapi->freeNode(node);
        vsapi->setError(out, "Misbehave: gave up");
        return;
    }
    auto *d = new Misbehave{node, vsapi->getVideoInfo(node), fault, at, {}, {}, nullptr};
    vsapi->createFilter(in, out, "Misbehave", misbehaveInit, misbehaveGetFrame, misbehaveFree, fmParallel, 0, d, core);
}

}  // namespace hosttest
