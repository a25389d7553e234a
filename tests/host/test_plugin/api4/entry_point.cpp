/*
 * Introduces the plugin to the host and registers its four functions, whose create callbacks run
 * only when a function is invoked.
 */
#include "filters.h"

extern "C" __attribute__((visibility("default"))) void VS_CC VapourSynthPluginInit2(VSPlugin *plugin,
                                                                                    const VSPLUGINAPI *vspapi) {
    // This call comes first because it establishes the identity under which the functions are
    // registered. The version expression equals 262144, meaning 4.0.
    vspapi->configPlugin("org.lisselmark.hosttest", "hosttest", "Filters for testing the built-in host", 7,
                         (4 << 16) | 0, 0, plugin);
    vspapi->registerFunction("Invert", "clip:vnode;mode:int:opt;", "clip:vnode;", hosttest::api4::invertCreate, nullptr,
                             plugin);
    vspapi->registerFunction("SetProp", "clip:vnode;key:data;value:int;copy:int[]:opt;", "clip:vnode;",
                             hosttest::api4::setPropCreate, nullptr, plugin);
    vspapi->registerFunction("Misbehave", "clip:vnode;fault:data;at:int:opt;", "clip:vnode;",
                             hosttest::api4::misbehaveCreate, nullptr, plugin);
    // The result keys depend on which optional arguments were given, so the return type is "any".
    vspapi->registerFunction("Echo",
                             "c:vnode:opt;i:int:opt;ia:int[]:opt;f:float:opt;s:data:opt;req:int;e:int[]:opt:empty;",
                             "any", hosttest::api4::echoCreate, nullptr, plugin);
}
