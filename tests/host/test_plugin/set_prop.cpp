/*
 * Sets one integer property on each frame of a clip and can replace chosen planes with zeros.
 * setPropCreate turns the copy list into one flag per plane; setPropGetFrame requests the source
 * frame, then builds the output from source planes and blank ones according to those flags.
 * setPropFree releases the node and the instance.
 */
#include <cstring>
#include <string>

#include "filters.h"

namespace hosttest {

namespace {

struct SetProp {
    VSNodeRef *node;
    const VSVideoInfo *vi;
    std::string key;
    int64_t value;
    bool copy[3];
};

void VS_CC setPropInit(VSMap *, VSMap *, void **instanceData, VSNode *node, VSCore *, const VSAPI *vsapi) {
    vsapi->setVideoInfo(static_cast<SetProp *>(*instanceData)->vi, 1, node);
}

const VSFrameRef *VS_CC setPropGetFrame(int n, int activationReason, void **instanceData, void **,
                                        VSFrameContext *frameCtx, VSCore *core, const VSAPI *vsapi) {
    auto *d = static_cast<SetProp *>(*instanceData);
    if (activationReason == arInitial) {
        vsapi->requestFrameFilter(n, d->node, frameCtx);
        return nullptr;
    }
    if (activationReason != arAllFramesReady) return nullptr;
    const VSFrameRef *src = vsapi->getFrameFilter(n, d->node, frameCtx);
    const VSFrameRef *planeSrc[3];
    const int planes[3] = {0, 1, 2};
    // A null source makes newVideoFrame2 allocate that plane with undefined contents, which is why
    // the loop below clears it.
    for (int p = 0; p < 3; ++p) planeSrc[p] = d->copy[p] ? src : nullptr;
    VSFrameRef *dst = vsapi->newVideoFrame2(d->vi->format, d->vi->width, d->vi->height, planeSrc, planes, src, core);
    for (int p = 0; p < d->vi->format->numPlanes; ++p) {
        if (d->copy[p]) continue;
        const int rowBytes = vsapi->getFrameWidth(dst, p) * d->vi->format->bytesPerSample;
        // Clears row by row, since the stride can be larger than the visible row.
        for (int y = 0; y < vsapi->getFrameHeight(dst, p); ++y)
            std::memset(vsapi->getWritePtr(dst, p) + y * vsapi->getStride(dst, p), 0, rowBytes);
    }
    vsapi->propSetInt(vsapi->getFramePropsRW(dst), d->key.c_str(), d->value, paReplace);
    vsapi->freeFrame(src);
    return dst;
}

void VS_CC setPropFree(void *instanceData, VSCore *, const VSAPI *vsapi) {
    auto *d = static_cast<SetProp *>(instanceData);
    vsapi->freeNode(d->node);
    delete d;
}

}  // namespace

void VS_CC setPropCreate(const VSMap *in, VSMap *out, void *, VSCore *core, const VSAPI *vsapi) {
    auto *d = new SetProp{};
    d->node = vsapi->propGetNode(in, "clip", 0, nullptr);
    d->vi = vsapi->getVideoInfo(d->node);
    d->key = vsapi->propGetData(in, "key", 0, nullptr);
    d->value = vsapi->propGetInt(in, "value", 0, nullptr);
    const int listed = vsapi->propNumElements(in, "copy");
    // propNumElements gives -1 when copy is absent, and every plane is then copied. With copy =
    // [0] the flags start false and only plane 0 is set, so planes 1 and 2 come out zeroed.
    for (int p = 0; p < 3; ++p) d->copy[p] = listed < 0;
    for (int i = 0; i < listed; ++i) d->copy[vsapi->propGetInt(in, "copy", i, nullptr) % 3] = true;
    vsapi->createFilter(in, out, "SetProp", setPropInit, setPropGetFrame, setPropFree, fmParallel, 0, d, core);
}

}  // namespace hosttest
