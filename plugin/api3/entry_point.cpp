/*
 * Announces the plugin to a host that speaks the version 3 interface: first its identity, then its
 * one function, whose calls go to api3::filterCreate.
 */
#include "plugin/api3/callbacks.h"
#include "plugin/identity.h"

extern "C" __attribute__((visibility("default"))) void VS_CC VapourSynthPluginInit(VSConfigPlugin configFunc,
                                                                                   VSRegisterFunction registerFunc,
                                                                                   VSPlugin* plugin) {
    using namespace lisselmark::identity;
    // Major version in the upper 16 bits, minor in the lower: 3 * 65536 + 6 = 196614.
    configFunc(kIdentifier, kNamespace, kDescription, (3 << 16) | 6, 1, plugin);
    registerFunc(kFunctionName, kApi3Arguments.data(), lisselmark::api3::filterCreate, nullptr, plugin);
}
