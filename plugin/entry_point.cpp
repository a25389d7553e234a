/*
 * Registers the plugin and its single function with a version 3 host; each call of that function
 * then runs lisselmark::filterCreate.
 */
#include <VapourSynth.h>

#include "plugin/callbacks.h"

namespace {

constexpr const char* kIdentifier = "org.lisselmark.lisselmark";
constexpr const char* kNamespace = "lisselmark";
constexpr const char* kDescription = "Bilateral spatial denoising filter";
constexpr int kApiVersion = (3 << 16) | 6;
// Only clip is required. Names and types must match the keys and getters that creation uses.
constexpr const char* kArguments =
    "clip:clip;ppclip:clip:opt;diameter:int[]:opt;sdev:float[]:opt;idev:float[]:opt;cs:float[]:opt;"
    "d2:int:opt;kerns:int:opt;kerni:int:opt;restype:int:opt;planes:int[]:opt;";

}  // namespace

extern "C" __attribute__((visibility("default"))) void VS_CC
VapourSynthPluginInit(VSConfigPlugin configFunc, VSRegisterFunction registerFunc, VSPlugin* plugin) {
    // The 1 marks the plugin read-only, so no functions can be added after this registration.
    configFunc(kIdentifier, kNamespace, kDescription, kApiVersion, 1, plugin);
    registerFunc("Lisselmark", kArguments, lisselmark::filterCreate, nullptr, plugin);
}
