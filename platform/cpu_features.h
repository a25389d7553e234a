#ifndef LISSELMARK_PLATFORM_CPU_FEATURES_H
#define LISSELMARK_PLATFORM_CPU_FEATURES_H

namespace lisselmark {

// Instruction sets the processor reports and the operating system enables
// (the YMM register state saved across context switches). All false off x86.
struct CpuFeatures {
    bool avx2 = false;
    bool fma = false;
};

// Read once; what the processor reports is fixed for the life of the process.
const CpuFeatures& cpuFeatures();

}  // namespace lisselmark

#endif
