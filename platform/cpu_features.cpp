#include "platform/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace lisselmark {

namespace {

#if defined(__x86_64__) || defined(__i386__)

// The operating system's enabled register state (XCR0).
unsigned long long enabledRegisterState() {
    unsigned int eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

CpuFeatures detect() {
    CpuFeatures features;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
    const bool fma = (ecx & bit_FMA) != 0;
    // xgetbv exists only with OSXSAVE; AVX state needs XCR0 bits 1 and 2.
    if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return features;
    if ((enabledRegisterState() & 0x6u) != 0x6u) return features;
    features.fma = fma;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) features.avx2 = (ebx & bit_AVX2) != 0;
    return features;
}

#else

CpuFeatures detect() { return CpuFeatures{}; }

#endif

}  // namespace

const CpuFeatures& cpuFeatures() {
    static const CpuFeatures features = detect();
    return features;
}

}  // namespace lisselmark
