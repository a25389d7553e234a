// Which mean paths the processor can run, asked with cpuid and xgetbv.

#include "estimators/mean_plane.h"

#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace lisselmark {

namespace {

#if defined(__x86_64__) || defined(__i386__)

// What the processor reports is fixed for the life of the process.
struct CpuFeatures {
    bool avx2Fma = false;  // AVX2 and FMA reported, YMM state enabled
    bool avx512 = false;   // AVX-512 F reported, ZMM and opmask state enabled
};

// The operating system's enabled register state (XCR0).
unsigned long long enabledRegisterState() {
    unsigned int eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

CpuFeatures detectCpuFeatures() {
    CpuFeatures features;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
    const bool fma = (ecx >> 12) & 1u;
    const bool osxsave = (ecx >> 27) & 1u;
    const bool avx = (ecx >> 28) & 1u;
    if (!osxsave || !avx) return features;  // xgetbv is only there with OSXSAVE

    const unsigned long long xcr0 = enabledRegisterState();
    const bool ymmState = (xcr0 & 0x6u) == 0x6u;     // SSE and AVX state
    const bool zmmState = (xcr0 & 0xE6u) == 0xE6u;  // and opmask, ZMM upper halves, ZMM 16-31

    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return features;
    const bool avx2 = (ebx >> 5) & 1u;
    const bool avx512f = (ebx >> 16) & 1u;

    features.avx2Fma = ymmState && avx2 && fma;
    features.avx512 = zmmState && avx512f && features.avx2Fma;
    return features;
}

const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = detectCpuFeatures();
    return features;
}

#endif

}  // namespace

bool meanPathSupported(MeanPath path) {
    switch (path) {
    case MeanPath::Scalar:
        return true;
    case MeanPath::Avx2:
#if defined(LISSELMARK_HAVE_AVX2_PATH)
        return cpuFeatures().avx2Fma;
#else
        return false;
#endif
    case MeanPath::Avx512:
        // Not built: on the processors measured so far AVX2 is the best path.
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
