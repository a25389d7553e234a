// An API 4 entry point that breaks one registration rule, chosen when the
// library is built (LM_REGISTRATION_FAULT).
#include <string>

#include "VapourSynth4.h"

namespace {

// Gives registerFunction a real function to register. If Bad is ever called it reports an error
// instead of returning a clip.
void VS_CC refuse(const VSMap *, VSMap *out, void *, VSCore *, const VSAPI *vsapi) {
    vsapi->mapSetError(out, "Bad: not for use");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void VS_CC VapourSynthPluginInit2(VSPlugin *plugin,
                                                                                    const VSPLUGINAPI *vspapi) {
    const std::string fault = LM_REGISTRATION_FAULT;
    // The minor version is in the low 16 bits, so setting bit 0 asks for 4.1 instead of 4.0.
    const int apiVersion = fault == "newerapi" ? (4 << 16) | 1 : 4 << 16;
    const int flags = fault == "flags" ? 2 : 0;
    vspapi->configPlugin("org.lisselmark.badregistration", "badregistration", "Breaks a registration rule", 1,
                         apiVersion, flags, plugin);
    // Each value below is valid unless its own fault is selected, so a library breaks one rule at
    // a time and the host's message can be tied to it.
    const char *args = fault == "api3args" ? "clip:clip;" : "clip:vnode;";
    const char *returnType = fault == "noreturntype"    ? nullptr
                             : fault == "badreturntype" ? "clip:clip;"
                                                        : "clip:vnode;";
    vspapi->registerFunction("Bad", args, returnType, refuse, nullptr, plugin);
}
