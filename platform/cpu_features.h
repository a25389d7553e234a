#ifndef LISSELMARK_PLATFORM_CPU_FEATURES_H
#define LISSELMARK_PLATFORM_CPU_FEATURES_H

namespace lisselmark {

// Instruction sets the processor reports and the operating system enables
// (their register state saved across context switches).
struct CpuFeatures {
    bool avx2 = false;
    bool fma = false;
    bool avx512 = false;  // F, BW, DQ and VL together, with the mask and 512-bit state enabled
    bool neon = false;    // Advanced SIMD, part of every aarch64 processor
};

// Read once; what the processor reports is fixed for the life of the process.
const CpuFeatures& cpuFeatures();

}  // namespace lisselmark

#endif
