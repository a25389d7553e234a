/*
 * Inverts integer clips through the API 4 callbacks. Creation checks the format and mode, then
 * hands an instance holding the source node to the host. For each output frame the host first
 * calls invertGetFrame to request the same source frame, and again once it is ready to compute the
 * result. The free callback finally releases the node and the instance.
 */
#include <cstddef>
#include <cstdint>

#include "filters.h"
#include "../invert_plane.h"

namespace hosttest::api4 {

namespace {

struct Invert {
    VSNode *node;
    // Belongs to node, so it is valid only while the node reference is held.
    const VSVideoInfo *vi;
    int mode;
    // Touched without a lock: a host that runs a non-parallel filter on two
    // threads at once races here (which the thread sanitizer reports).
    long calls = 0;
};

const VSFrame *VS_CC invertGetFrame(int n, int activationReason, void *instanceData, void **, VSFrameContext *frameCtx,
                                    VSCore *core, const VSAPI *vsapi) {
    auto *d = static_cast<Invert *>(instanceData);
    if (d->mode != 0) ++d->calls;
    if (activationReason == arInitial) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
        return nullptr;
    }
    if (activationReason != arAllFramesReady) return nullptr;
    const VSFrame *src = vsapi->getFrameFilter(n, d->node, frameCtx);
    const VSVideoFormat *fi = vsapi->getVideoFrameFormat(src);
    const int w = vsapi->getFrameWidth(src, 0);
    const int h = vsapi->getFrameHeight(src, 0);
    // Passing src as the property source carries its frame properties over to the new frame.
    VSFrame *dst = vsapi->newVideoFrame(fi, w, h, src, core);
    // For 10 bits the peak is 1023, so a sample of 1000 becomes 23.
    const int peak = (1 << fi->bitsPerSample) - 1;
    for (int p = 0; p < fi->numPlanes; ++p) {
        const int pw = vsapi->getFrameWidth(src, p);
        const int ph = vsapi->getFrameHeight(src, p);
        if (fi->bytesPerSample == 1)
            invertPlane<uint8_t>(vsapi->getReadPtr(src, p), vsapi->getStride(src, p), vsapi->getWritePtr(dst, p),
                                 vsapi->getStride(dst, p), pw, ph, peak);
        else
            invertPlane<uint16_t>(vsapi->getReadPtr(src, p), vsapi->getStride(src, p), vsapi->getWritePtr(dst, p),
                                  vsapi->getStride(dst, p), pw, ph, peak);
    }
    // The reference from getFrameFilter is owned here; dst passes to the host.
    vsapi->freeFrame(src);
    return dst;
}

void VS_CC invertFree(void *instanceData, VSCore *, const VSAPI *vsapi) {
    auto *d = static_cast<Invert *>(instanceData);
    vsapi->freeNode(d->node);
    delete d;
}

}  // namespace

void VS_CC invertCreate(const VSMap *in, VSMap *out, void *, VSCore *core, const VSAPI *vsapi) {
    int err = 0;
    VSNode *node = vsapi->mapGetNode(in, "clip", 0, nullptr);
    const VSVideoInfo *vi = vsapi->getVideoInfo(node);
    // A variable format has an undefined colour family. Every refusal must free the node, since no
    // instance exists yet to do so.
    if (vi->format.colorFamily == cfUndefined || vi->format.sampleType != stInteger || vi->format.bitsPerSample > 16) {
        vsapi->mapSetError(out, "Invert: only constant integer formats up to 16 bits");
        vsapi->freeNode(node);
        return;
    }
    int mode = static_cast<int>(vsapi->mapGetInt(in, "mode", 0, &err));
    if (err) mode = 0;
    static const int kModes[] = {fmParallel, fmParallelRequests, fmUnordered, fmFrameState};
    // Must precede the kModes lookup, which mode indexes directly.
    if (mode < 0 || mode > 3) {
        vsapi->mapSetError(out, "Invert: mode must be 0..3");
        vsapi->freeNode(node);
        return;
    }
    auto *d = new Invert{node, vi, mode};
    // Strict spatial promises that output frame n needs only source frame n, as invertGetFrame
    // requests.
    const VSFilterDependency deps[] = {{node, rpStrictSpatial}};
    vsapi->createVideoFilter(out, "Invert", vi, invertGetFrame, invertFree, kModes[mode], deps, 1, d, core);
}

}  // namespace hosttest::api4
