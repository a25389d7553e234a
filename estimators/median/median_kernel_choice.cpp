// The medians' kernels of each level this build holds. The build defines
// LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "estimators/median/median_kernels.h"

#include <cstdint>

namespace lisselmark {

// Each level's integer kernels (median_group_kernels.cpp and the files it
// names) and float kernels (float_median_weight_kernels.cpp).
namespace avx2 {
void slideKeyRanks(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                   std::uint32_t* windowRanks);
void addKeyCentreRanks(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowRanks,
                       std::uint32_t* ranks);
extern const MedianKernels medianKernels;
extern const MedianKernels::PairKernel medianPairWeights16[3];
extern const MedianKernels::FloatWeightKernel floatMedianWeights[2][3];
unsigned searchFloatOrdered(const OrderedKeys<std::uint32_t>& keys, const double* halves, unsigned searching,
                            std::uint32_t* results);
}  // namespace avx2
namespace avx512 {
void slideKeyRanks(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                   std::uint32_t* windowRanks);
void addKeyCentreRanks(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowRanks,
                       std::uint32_t* ranks);
extern const ByteMedianKernels byteMedianKernels;
extern const MedianKernels::PairKernel medianPairWeights16[3];
void rankValues(const std::uint16_t* values, int count, std::uint16_t* ranks);
void countSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller);
void slideRanks(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                std::uint16_t* windowRanks);
void addCentreRanks(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowRanks,
                    std::uint16_t* ranks);
}  // namespace avx512
namespace neon {
void slideKeyRanks(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                   std::uint32_t* windowRanks);
void addKeyCentreRanks(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowRanks,
                       std::uint32_t* ranks);
extern const MedianKernels medianKernels;
extern const MedianKernels::FloatWeightKernel floatMedianWeights[2][3];
unsigned searchFloatOrdered(const OrderedKeys<std::uint32_t>& keys, const double* halves, unsigned searching,
                            std::uint32_t* results);
}  // namespace neon

namespace {

struct FloatKernels {
    const MedianKernels::FloatWeightKernel (&weights)[2][3];
    decltype(MedianKernels::searchOrderedFloat) search;
    decltype(MedianKernels::slideKeyRanks) slideKeyRanks;
    decltype(MedianKernels::addKeyCentreRanks) addKeyCentreRanks;
};

[[maybe_unused]] MedianKernels withFloatKernels(MedianKernels kernels, const FloatKernels& floats) {
    for (int finite = 0; finite < 2; ++finite)
        for (int form = 0; form < 3; ++form) kernels.weightsFloat[finite][form] = floats.weights[finite][form];
    kernels.searchOrderedFloat = floats.search;
    kernels.slideKeyRanks = floats.slideKeyRanks;
    kernels.addKeyCentreRanks = floats.addKeyCentreRanks;
    return kernels;
}

}  // namespace

const MedianKernels& medianKernelsFor(IsaLevel level) {
    static const MedianKernels none;
    switch (level) {
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2: {
        static const MedianKernels kernels = [] {
            MedianKernels k =
                withFloatKernels(avx2::medianKernels, {avx2::floatMedianWeights, &avx2::searchFloatOrdered,
                                                       &avx2::slideKeyRanks, &avx2::addKeyCentreRanks});
            for (int form = 0; form < 3; ++form) k.pairWeights16[form] = avx2::medianPairWeights16[form];
            return k;
        }();
        return kernels;
    }
#if LISSELMARK_BUILT_AVX512
    case IsaLevel::Avx512: {
        // AVX2's kernels (see median_group_kernels.cpp) but for the 8-bit
        // groups, the weights of two groups of deeper samples and the
        // ranking of deeper samples and float keys, which fill 512-bit
        // vectors.
        static const MedianKernels kernels = [] {
            MedianKernels k = withFloatKernels(avx2::medianKernels, {avx2::floatMedianWeights, &avx2::searchFloatOrdered,
                                                                     &avx512::slideKeyRanks, &avx512::addKeyCentreRanks});
            k.bytes = &avx512::byteMedianKernels;
            k.rankValues = &avx512::rankValues;
            k.countSmallerKeys = &avx512::countSmallerKeys;
            k.slideRanks = &avx512::slideRanks;
            k.addCentreRanks = &avx512::addCentreRanks;
            for (int form = 0; form < 3; ++form) k.pairWeights16[form] = avx512::medianPairWeights16[form];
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
        static const MedianKernels kernels =
            withFloatKernels(neon::medianKernels, {neon::floatMedianWeights, &neon::searchFloatOrdered,
                                                     &neon::slideKeyRanks, &neon::addKeyCentreRanks});
        return kernels;
    }
#endif
    default: return none;
    }
}

}  // namespace lisselmark
