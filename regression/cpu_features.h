#ifndef LISSELMARK_REGRESSION_CPU_FEATURES_H
#define LISSELMARK_REGRESSION_CPU_FEATURES_H

namespace lisselmark {

// True when the processor has AVX2 and the operating system saves the YMM
// registers across context switches. Always false off x86.
bool cpuSupportsAvx2();

}  // namespace lisselmark

#endif
