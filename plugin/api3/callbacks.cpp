// The filter's create callback and the host callbacks of a created filter,
// for the version 3 host interface.
#include "plugin/api3/callbacks.h"

#include "plugin/filter_create.h"
#include "plugin/identity.h"

namespace lisselmark::api3 {

void VS_CC filterInit(VSMap*, VSMap*, void** instanceData, VSNode* node, VSCore*, const VSAPI* vsapi) noexcept {
    // The host passes the address of its instance pointer here and in filterGetFrame, hence the
    // extra dereference; filterFree receives the pointer itself.
    const auto* instance = static_cast<const FilterInstance<Face>*>(*instanceData);
    // The output has the source's format, size and length, so the source's video info is declared
    // for the single output.
    vsapi->setVideoInfo(instance->vi, 1, node);
}

const VSFrameRef* VS_CC filterGetFrame(int n, int activationReason, void** instanceData, void**,
                                       VSFrameContext* frameCtx, VSCore* core, const VSAPI* vsapi) noexcept {
    return getFrame<Face>(n, activationReason, static_cast<const FilterInstance<Face>*>(*instanceData), frameCtx, core,
                          vsapi);
}

void VS_CC filterFree(void* instanceData, VSCore*, const VSAPI* vsapi) noexcept {
    freeFilter<Face>(static_cast<FilterInstance<Face>*>(instanceData), vsapi);
}

void Face::createFilter(const VSAPI* api, const VSMap* in, VSMap* out, VSCore* core, FilterInstance<Face>* instance) {
    // fmParallel lets the host run filterGetFrame for several frames at once, which is why that
    // callback sees the instance as const. From here on the host holds the instance and gives it
    // back through filterFree.
    api->createFilter(in, out, identity::kFunctionName, filterInit, filterGetFrame, filterFree, fmParallel, 0, instance,
                      core);
}

void VS_CC filterCreate(const VSMap* in, VSMap* out, void*, VSCore* core, const VSAPI* vsapi) noexcept {
    lisselmark::createFilter<Face>(in, out, core, vsapi);
}

}  // namespace lisselmark::api3
