// The filter's create callback and the host callbacks of a created filter,
// for the version 4 host interface.
#include "plugin/api4/callbacks.h"

#include "plugin/filter_create.h"
#include "plugin/identity.h"

namespace lisselmark::api4 {

const VSFrame* VS_CC filterGetFrame(int n, int activationReason, void* instanceData, void**, VSFrameContext* frameCtx,
                                    VSCore* core, const VSAPI* vsapi) noexcept {
    return getFrame<Face>(n, activationReason, static_cast<const FilterInstance<Face>*>(instanceData), frameCtx, core,
                          vsapi);
}

void VS_CC filterFree(void* instanceData, VSCore*, const VSAPI* vsapi) noexcept {
    freeFilter<Face>(static_cast<FilterInstance<Face>*>(instanceData), vsapi);
}

void Face::createFilter(const VSAPI* api, const VSMap*, VSMap* out, VSCore* core, FilterInstance<Face>* instance) {
    // Output frame n needs frame n of each clip and nothing else.
    const VSFilterDependency deps[2] = {{instance->node, rpStrictSpatial}, {instance->ppNode, rpStrictSpatial}};
    api->createVideoFilter(out, identity::kFunctionName, instance->vi, filterGetFrame, filterFree, fmParallel, deps, 2,
                           instance, core);
}

void VS_CC filterCreate(const VSMap* in, VSMap* out, void*, VSCore* core, const VSAPI* vsapi) noexcept {
    lisselmark::createFilter<Face>(in, out, core, vsapi);
}

}  // namespace lisselmark::api4
