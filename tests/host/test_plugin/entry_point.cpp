/*
 * Announces the plugin to the host and registers its four create functions, each with the argument
 * string the host checks calls against before it runs the function.
 */
#include "filters.h"

extern "C" __attribute__((visibility("default"))) void VS_CC VapourSynthPluginInit(VSConfigPlugin configFunc,
                                                                                   VSRegisterFunction registerFunc,
                                                                                   VSPlugin *plugin) {
    // (3 << 16) | 6 is 0x30006, API version 3.6; the 1 after it makes the plugin read-only, so no
    // functions can be added later.
    configFunc("org.lisselmark.hosttest", "hosttest", "Filters for testing the built-in host", (3 << 16) | 6, 1,
               plugin);
    registerFunc("Invert", "clip:clip;mode:int:opt;", hosttest::invertCreate, nullptr, plugin);
    registerFunc("SetProp", "clip:clip;key:data;value:int;copy:int[]:opt;", hosttest::setPropCreate, nullptr, plugin);
    registerFunc("Misbehave", "clip:clip;fault:data;at:int:opt;", hosttest::misbehaveCreate, nullptr, plugin);
    registerFunc("Echo", "c:clip:opt;i:int:opt;ia:int[]:opt;f:float:opt;s:data:opt;req:int;e:int[]:opt:empty;",
                 hosttest::echoCreate, nullptr, plugin);
}
