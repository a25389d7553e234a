// The test plugin's filters through the API 4 interface: the same filters as
// the API 3 ones, with the faults that exist in this interface.
#ifndef LISSELMARK_TESTS_HOST_TEST_PLUGIN_API4_FILTERS_H
#define LISSELMARK_TESTS_HOST_TEST_PLUGIN_API4_FILTERS_H

#include "VapourSynth4.h"

namespace hosttest::api4 {

// Invert(clip, mode): every sample v becomes peak - v. `mode` 0..3 picks the
// filter mode (parallel, parallel requests, unordered, frame state).
void VS_CC invertCreate(const VSMap *in, VSMap *out, void *userData, VSCore *core, const VSAPI *vsapi);

// SetProp(clip, key, value, copy): copies the planes listed in `copy` (all
// when absent) from the source with newVideoFrame2, zero-fills the others and
// sets the int property `key`.
void VS_CC setPropCreate(const VSMap *in, VSMap *out, void *userData, VSCore *core, const VSAPI *vsapi);

// Misbehave(clip, fault, at): a copy filter that commits `fault` (at frame
// `at`, default 0, for the per-frame faults).
void VS_CC misbehaveCreate(const VSMap *in, VSMap *out, void *userData, VSCore *core, const VSAPI *vsapi);

// Echo(...): no filter; reports that it ran and passes its values back.
void VS_CC echoCreate(const VSMap *in, VSMap *out, void *userData, VSCore *core, const VSAPI *vsapi);

}  // namespace hosttest::api4

#endif
