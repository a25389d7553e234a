// The medians' kernels of each level this build holds. The build defines
// LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "estimators/median_kernels.h"

#include <cstdint>

namespace lisselmark {

namespace avx2 {
extern const MedianKernels medianKernels;
}
namespace avx512 {
extern const ByteMedianKernels byteMedianKernels;
void rankValues(const std::uint16_t* values, int count, std::uint16_t* ranks);
}
namespace neon {
extern const MedianKernels medianKernels;
}

const MedianKernels& medianKernelsFor(IsaLevel level) {
    static const MedianKernels none;
    switch (level) {
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2: return avx2::medianKernels;
#if LISSELMARK_BUILT_AVX512
    case IsaLevel::Avx512: {
        // AVX2's kernels (see median_group_kernels.cpp) but for the 8-bit
        // groups and the deeper samples' ranking, which fill 512-bit vectors.
        static const MedianKernels kernels = [] {
            MedianKernels k = avx2::medianKernels;
            k.bytes = &avx512::byteMedianKernels;
            k.rankValues = &avx512::rankValues;
            return k;
        }();
        return kernels;
    }
#else
    case IsaLevel::Avx512: return avx2::medianKernels;
#endif
#endif
#if LISSELMARK_BUILT_NEON
    case IsaLevel::Neon: return neon::medianKernels;
#endif
    default: return none;
    }
}

}  // namespace lisselmark
