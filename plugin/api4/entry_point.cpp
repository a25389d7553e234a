#include "plugin/api4/callbacks.h"
#include "plugin/identity.h"

// Hosts that know the version 4 interface call this and ignore the version 3
// entry point.
extern "C" __attribute__((visibility("default"))) void VS_CC VapourSynthPluginInit2(VSPlugin* plugin,
                                                                                    const VSPLUGINAPI* vspapi) {
    using namespace lisselmark::identity;
    vspapi->configPlugin(kIdentifier, kNamespace, kDescription, kPluginVersion, (4 << 16) | 0, 0, plugin);
    vspapi->registerFunction(kFunctionName, kApi4Arguments.data(), "clip:vnode;", lisselmark::api4::filterCreate,
                             nullptr, plugin);
}
