// The medians' kernels of each level this build holds. The build defines
// LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "estimators/median_kernels.h"

#include <cstdint>

namespace lisselmark {

// Each level's integer kernels (median_group_kernels.cpp and the files it
// names) and float weight kernels (float_median_weight_kernels.cpp).
namespace avx2 {
extern const MedianKernels medianKernels;
extern const MedianKernels::Kernel<float> floatMedianWeights[3];
}  // namespace avx2
namespace avx512 {
extern const ByteMedianKernels byteMedianKernels;
void rankValues(const std::uint16_t* values, int count, std::uint16_t* ranks);
void countSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller);
}
namespace neon {
extern const MedianKernels medianKernels;
extern const MedianKernels::Kernel<float> floatMedianWeights[3];
}  // namespace neon

namespace {

[[maybe_unused]] MedianKernels withFloatWeights(MedianKernels kernels,
                                                const MedianKernels::Kernel<float> (&floats)[3]) {
    for (int form = 0; form < 3; ++form) kernels.weightsFloat[form] = floats[form];
    return kernels;
}

}  // namespace

const MedianKernels& medianKernelsFor(IsaLevel level) {
    static const MedianKernels none;
    switch (level) {
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2: {
        static const MedianKernels kernels = withFloatWeights(avx2::medianKernels, avx2::floatMedianWeights);
        return kernels;
    }
#if LISSELMARK_BUILT_AVX512
    case IsaLevel::Avx512: {
        // AVX2's kernels (see median_group_kernels.cpp) but for the 8-bit
        // groups and the ranking of deeper samples and float keys, which
        // fill 512-bit vectors.
        static const MedianKernels kernels = [] {
            MedianKernels k = withFloatWeights(avx2::medianKernels, avx2::floatMedianWeights);
            k.bytes = &avx512::byteMedianKernels;
            k.rankValues = &avx512::rankValues;
            k.countSmallerKeys = &avx512::countSmallerKeys;
            return k;
        }();
        return kernels;
    }
#else
    case IsaLevel::Avx512: return medianKernelsFor(IsaLevel::Avx2);
#endif
#endif
#if LISSELMARK_BUILT_NEON
    case IsaLevel::Neon: {
        static const MedianKernels kernels = withFloatWeights(neon::medianKernels, neon::floatMedianWeights);
        return kernels;
    }
#endif
    default: return none;
    }
}

}  // namespace lisselmark
