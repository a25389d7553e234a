/*
 * Builds a filter that replaces each sample with the peak value minus the sample and can run in
 * any of four host threading modes. invertCreate checks the clip and allocates an Invert, which
 * the host hands to the other callbacks. invertGetFrame first requests the source frame and, once
 * it is ready, builds the inverted one; invertFree ends the instance.
 */
#include <cstdint>

#include "filters.h"
#include "invert_plane.h"

namespace hosttest {

namespace {

struct Invert {
    // Owned reference, taken in invertCreate and released in invertFree; vi is valid only while it
    // is held.
    VSNodeRef *node;
    const VSVideoInfo *vi;
    int mode;
    // Touched without a lock: a host that runs a non-parallel filter on two
    // threads at once races here (which the thread sanitizer reports).
    long calls = 0;
};

void VS_CC invertInit(VSMap *, VSMap *, void **instanceData, VSNode *node, VSCore *, const VSAPI *vsapi) {
    auto *d = static_cast<Invert *>(*instanceData);
    vsapi->setVideoInfo(d->vi, 1, node);
}

const VSFrameRef *VS_CC invertGetFrame(int n, int activationReason, void **instanceData, void **,
                                       VSFrameContext *frameCtx, VSCore *core, const VSAPI *vsapi) {
    auto *d = static_cast<Invert *>(*instanceData);
    // Mode 0 is fmParallel, where calls may overlap, so the counter is left alone there. The other
    // modes count both the request call and the ready call.
    if (d->mode != 0) ++d->calls;
    if (activationReason == arInitial) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
        return nullptr;
    }
    if (activationReason != arAllFramesReady) return nullptr;
    const VSFrameRef *src = vsapi->getFrameFilter(n, d->node, frameCtx);
    const VSFormat *fi = vsapi->getFrameFormat(src);
    const int w = vsapi->getFrameWidth(src, 0);
    const int h = vsapi->getFrameHeight(src, 0);
    // Passing src here copies its frame properties to the new frame, not its pixels.
    VSFrameRef *dst = vsapi->newVideoFrame(fi, w, h, src, core);
    // 8 bits give 255 and 10 bits 1023, so a 10-bit sample of 1000 becomes 23.
    const int peak = (1 << fi->bitsPerSample) - 1;
    for (int p = 0; p < fi->numPlanes; ++p) {
        const int pw = vsapi->getFrameWidth(src, p);
        const int ph = vsapi->getFrameHeight(src, p);
        // Samples of 9 to 16 bits take two bytes.
        if (fi->bytesPerSample == 1)
            invertPlane<uint8_t>(vsapi->getReadPtr(src, p), vsapi->getStride(src, p), vsapi->getWritePtr(dst, p),
                                 vsapi->getStride(dst, p), pw, ph, peak);
        else
            invertPlane<uint16_t>(vsapi->getReadPtr(src, p), vsapi->getStride(src, p), vsapi->getWritePtr(dst, p),
                                  vsapi->getStride(dst, p), pw, ph, peak);
    }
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
    VSNodeRef *node = vsapi->propGetNode(in, "clip", 0, nullptr);
    const VSVideoInfo *vi = vsapi->getVideoInfo(node);
    // A null format means the format varies between frames, so it has to be tested before the
    // other two conditions read it.
    if (!vi->format || vi->format->sampleType != stInteger || vi->format->bitsPerSample > 16) {
        vsapi->setError(out, "Invert: only constant integer formats up to 16 bits");
        vsapi->freeNode(node);
        return;
    }
    int mode = static_cast<int>(vsapi->propGetInt(in, "mode", 0, &err));
    if (err) mode = 0;
    static const int kModes[] = {fmParallel, fmParallelRequests, fmUnordered, fmSerial};
    if (mode < 0 || mode > 3) {
        vsapi->setError(out, "Invert: mode must be 0..3");
        vsapi->freeNode(node);
        return;
    }
    auto *d = new Invert{node, vi, mode};
    vsapi->createFilter(in, out, "Invert", invertInit, invertGetFrame, invertFree, kModes[mode], 0, d, core);
}

}  // namespace hosttest
