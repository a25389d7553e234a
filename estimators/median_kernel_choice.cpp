// The medians' kernels of each level this build holds. The build defines
// LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "estimators/median_kernels.h"

namespace lisselmark {

namespace avx2 {
extern const MedianKernels medianKernels;
}
namespace neon {
extern const MedianKernels medianKernels;
}

const MedianKernels& medianKernelsFor(IsaLevel level) {
    static const MedianKernels none;
    switch (level) {
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2:
    case IsaLevel::Avx512:  // AVX2's kernels: see median_group_kernels.cpp
        return avx2::medianKernels;
#endif
#if LISSELMARK_BUILT_NEON
    case IsaLevel::Neon: return neon::medianKernels;
#endif
    default: return none;
    }
}

}  // namespace lisselmark
