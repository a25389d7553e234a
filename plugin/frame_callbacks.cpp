/*
 * Connects a created filter to the host's version 3 interface: it announces the output clip,
 * produces frames and finally releases the instance. Frame production takes two calls per frame,
 * the first requesting the source and pre-processed frames, the second filtering them into a new
 * frame once both are ready.
 */
#include "plugin/callbacks.h"
#include "plugin/filter_instance.h"
#include "plugin/messages.h"

namespace lisselmark {

void VS_CC filterInit(VSMap*, VSMap*, void** instanceData, VSNode* node, VSCore*, const VSAPI* vsapi) noexcept {
    const auto* instance = static_cast<const FilterInstance*>(*instanceData);
    vsapi->setVideoInfo(instance->vi, 1, node);
}

const VSFrameRef* VS_CC filterGetFrame(int n, int activationReason, void** instanceData, void**,
                                       VSFrameContext* frameCtx, VSCore* core, const VSAPI* vsapi) noexcept {
    const auto* instance = static_cast<const FilterInstance*>(*instanceData);
    if (activationReason == arInitial) {
        vsapi->requestFrameFilter(n, instance->node, frameCtx);
        vsapi->requestFrameFilter(n, instance->ppNode, frameCtx);
        return nullptr;
    }
    // Any other reason, such as a failed input, ends before a frame reference is taken, so nothing
    // needs releasing.
    if (activationReason != arAllFramesReady) return nullptr;

    const VSFrameRef* src = vsapi->getFrameFilter(n, instance->node, frameCtx);
    const VSFrameRef* pp = vsapi->getFrameFilter(n, instance->ppNode, frameCtx);
    // Unselected planes are copied from the source; properties come from it.
    const VSFrameRef* planeSrc[3];
    // With process = {1, 0, 0} this gives {null, src, src}: plane 0 starts uninitialised and the
    // routine has to write all of it.
    for (int i = 0; i < 3; ++i) planeSrc[i] = instance->process[i] ? nullptr : src;
    const int planes[3] = {0, 1, 2};
    VSFrameRef* dst = vsapi->newVideoFrame2(instance->vi->format, instance->vi->width, instance->vi->height,
                                            planeSrc, planes, src, core);
    // The callback is noexcept, so an exception escaping it would terminate the process.
    try {
        instance->processFrame(src, pp, dst, instance, vsapi);
    } catch (...) {
        // Only scratch allocation can fail here; report it instead of
        // returning a half-filtered frame.
        vsapi->freeFrame(src);
        vsapi->freeFrame(pp);
        vsapi->freeFrame(dst);
        vsapi->setFilterError(messages::kFrameOutOfMemory, frameCtx);
        return nullptr;
    }
    // Both input references belong to this call; ownership of dst passes to the host.
    vsapi->freeFrame(src);
    vsapi->freeFrame(pp);
    return dst;
}

void VS_CC filterFree(void* instanceData, VSCore*, const VSAPI* vsapi) noexcept {
    auto* instance = static_cast<FilterInstance*>(instanceData);
    // Tables first: the plane count is read through vi, which the node owns.
    for (int p = 0; p < instance->numPlanes(); ++p) {
        if (!instance->process[p]) continue;
        instance->spatialWeights[p].reset();
        instance->diffWeights[p].reset();
    }
    // Each node is its own reference, so both are freed even when they name the same clip.
    vsapi->freeNode(instance->node);
    vsapi->freeNode(instance->ppNode);
    delete instance;
}

}  // namespace lisselmark
