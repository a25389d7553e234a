#ifndef LISSELMARK_PLUGIN_API4_CALLBACKS_H
#define LISSELMARK_PLUGIN_API4_CALLBACKS_H

#include "plugin/api4/face.h"

namespace lisselmark::api4 {

// The filter's create callback, registered as Lisselmark.
void VS_CC filterCreate(const VSMap* in, VSMap* out, void* userData, VSCore* core, const VSAPI* vsapi) noexcept;

// The host's callbacks of a created filter.
const VSFrame* VS_CC filterGetFrame(int n, int activationReason, void* instanceData, void** frameData,
                                    VSFrameContext* frameCtx, VSCore* core, const VSAPI* vsapi) noexcept;
void VS_CC filterFree(void* instanceData, VSCore* core, const VSAPI* vsapi) noexcept;

}  // namespace lisselmark::api4

#endif
