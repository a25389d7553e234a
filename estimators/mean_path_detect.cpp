// Which mean paths the processor can run, asked with cpuid and xgetbv.

#include "estimators/mean_plane.h"

#include <initializer_list>

#if defined(LISSELMARK_HAVE_AVX2_PATH)
#include <cpuid.h>
#endif

namespace lisselmark {

namespace {

#if defined(LISSELMARK_HAVE_AVX2_PATH)

// The operating system's enabled register state (XCR0).
unsigned long long enabledRegisterState() {
    unsigned int eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

// AVX2 and FMA reported by the processor (each on its own), and the YMM
// register state enabled by the operating system.
bool detectAvx2AndFma() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool fma = (ecx >> 12) & 1u;
    const bool osxsave = (ecx >> 27) & 1u;
    const bool avx = (ecx >> 28) & 1u;
    if (!osxsave || !avx) return false;  // xgetbv is only there with OSXSAVE
    const bool ymmState = (enabledRegisterState() & 0x6u) == 0x6u;  // SSE and AVX state

    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    const bool avx2 = (ebx >> 5) & 1u;
    return ymmState && avx2 && fma;
}

// What the processor reports is fixed for the life of the process.
bool avx2AndFmaUsable() {
    static const bool usable = detectAvx2AndFma();
    return usable;
}

#endif

}  // namespace

bool meanPathSupported(MeanPath path) {
    switch (path) {
    case MeanPath::Scalar:
        return true;
    case MeanPath::Avx2:
#if defined(LISSELMARK_HAVE_AVX2_PATH)
        return avx2AndFmaUsable();
#else
        return false;
#endif
    case MeanPath::Avx512:
        // Not built: this path is named for processors with AVX-512, which
        // none of the measured ones has.
        return false;
    }
    return false;
}

MeanPath bestMeanPath() {
    for (MeanPath path : {MeanPath::Avx512, MeanPath::Avx2})
        if (meanPathSupported(path)) return path;
    return MeanPath::Scalar;
}

const char* meanPathName(MeanPath path) {
    switch (path) {
    case MeanPath::Scalar:
        return "scalar";
    case MeanPath::Avx2:
        return "avx2";
    case MeanPath::Avx512:
        return "avx512";
    }
    return "unknown";
}

}  // namespace lisselmark
