// Built with -mfma on x86; aarch64 has the instruction in its base set. The
// functions here are not inline, so no copy built with FMA reaches other files.
#include "hardware_fma.h"

#include "platform/cpu_features.h"

namespace lisselmark::test {

#if defined(__FMA__) || defined(__aarch64__)

bool hardwareFmaAvailable() {
#if defined(__aarch64__)
    return true;
#else
    return cpuFeatures().fma;
#endif
}

double hardwareFma(double a, double b, double c) { return __builtin_fma(a, b, c); }

#else

bool hardwareFmaAvailable() { return false; }
double hardwareFma(double a, double b, double c) { return a * b + c; }

#endif

}  // namespace lisselmark::test
