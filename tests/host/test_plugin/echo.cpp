/*
 * Copies some of a caller's arguments into the output map, without creating a filter, so a host's
 * argument passing can be checked from the result.
 */
#include "filters.h"

namespace hosttest {

void VS_CC echoCreate(const VSMap *in, VSMap *out, void *, VSCore *, const VSAPI *vsapi) {
    vsapi->propSetInt(out, "ran", 1, paReplace);
    vsapi->propSetInt(out, "req", vsapi->propGetInt(in, "req", 0, nullptr), paReplace);
    // A missing key counts as -1 elements, so ia is then left out.
    for (int i = 0; i < vsapi->propNumElements(in, "ia"); ++i)
        vsapi->propSetInt(out, "ia", vsapi->propGetInt(in, "ia", i, nullptr), paAppend);
    int err = 0;
    const double f = vsapi->propGetFloat(in, "f", 0, &err);
    if (!err) vsapi->propSetFloat(out, "f", f, paReplace);
    const char *s = vsapi->propGetData(in, "s", 0, &err);
    if (!err) vsapi->propSetData(out, "s", s, vsapi->propGetDataSize(in, "s", 0, nullptr), paReplace);
}

}  // namespace hosttest
