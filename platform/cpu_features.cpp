/*
 * Finds which vector instruction sets the program may use and keeps the answer for the whole
 * process. On x86, detect() needs both the processor's cpuid bits and the register state enabled
 * in XCR0; aarch64 reports neon, and other targets report nothing.
 */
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
    // xgetbv returns its 64 bits in two halves, the high one in edx.
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}

constexpr unsigned long long kVectorState = 0x6;   // XMM and YMM
constexpr unsigned long long kAvx512State = 0xE0;  // opmask, upper ZMM0-15, ZMM16-31
constexpr unsigned int kAvx512Bits = bit_AVX512F | bit_AVX512BW | bit_AVX512DQ | bit_AVX512VL;

CpuFeatures detect() {
    CpuFeatures features;
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
    // Saved now because the leaf 7 query below overwrites ecx.
    const bool fma = (ecx & bit_FMA) != 0;
    // xgetbv exists only with OSXSAVE.
    if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return features;
    const unsigned long long state = enabledRegisterState();
    // Both bits must be set; a state of 0x2 alone leaves every feature false.
    if ((state & kVectorState) != kVectorState) return features;
    features.fma = fma;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return features;
    features.avx2 = (ebx & bit_AVX2) != 0;
    features.avx512 = (ebx & kAvx512Bits) == kAvx512Bits && (state & kAvx512State) == kAvx512State;
    return features;
}

#elif defined(__aarch64__)

CpuFeatures detect() {
    CpuFeatures features;
    features.neon = true;
    return features;
}

#else

CpuFeatures detect() { return CpuFeatures{}; }

#endif

}  // namespace

const CpuFeatures& cpuFeatures() {
    // Initialised on the first call, once even when several threads call together.
    static const CpuFeatures features = detect();
    return features;
}

}  // namespace lisselmark
