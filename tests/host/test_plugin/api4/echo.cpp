/*
 * Reports that the function ran and copies selected arguments into the result, so that a caller
 * can check how values cross the plugin interface.
 */
#include "filters.h"

namespace hosttest::api4 {

void VS_CC echoCreate(const VSMap *in, VSMap *out, void *, VSCore *, const VSAPI *vsapi) {
    vsapi->mapSetInt(out, "ran", 1, maReplace);
    vsapi->mapSetInt(out, "req", vsapi->mapGetInt(in, "req", 0, nullptr), maReplace);
    // An absent key gives a count of -1, so the loop body is skipped.
    for (int i = 0; i < vsapi->mapNumElements(in, "ia"); ++i)
        vsapi->mapSetInt(out, "ia", vsapi->mapGetInt(in, "ia", i, nullptr), maAppend);
    int err = 0;
    const double f = vsapi->mapGetFloat(in, "f", 0, &err);
    if (!err) vsapi->mapSetFloat(out, "f", f, maReplace);
    const char *s = vsapi->mapGetData(in, "s", 0, &err);
    // The size is passed explicitly, so embedded zero bytes survive.
    if (!err) vsapi->mapSetData(out, "s", s, vsapi->mapGetDataSize(in, "s", 0, nullptr), dtUtf8, maReplace);
}

}  // namespace hosttest::api4
