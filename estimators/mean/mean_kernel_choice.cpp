// The weighted mean's kernels of each level this build holds. The build
// defines LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "estimators/mean/mean_plane.h"

namespace lisselmark {

// Each level's integer kernels (mean_middle_columns.cpp) and float kernels
// (mean_float_middle_columns.cpp); the scalar level has float kernels only,
// built with the one-lane layer.
namespace scalar {
extern const MeanKernels::Kernel<float> floatMeanMiddle[2];
}  // namespace scalar
namespace avx2 {
extern const MeanKernels meanKernels;
extern const MeanKernels::Kernel<float> floatMeanMiddle[2];
}  // namespace avx2
namespace avx512 {
extern const MeanKernels meanKernels;
extern const MeanKernels::Kernel<float> floatMeanMiddle[2];
}  // namespace avx512
namespace neon {
extern const MeanKernels meanKernels;
extern const MeanKernels::Kernel<float> floatMeanMiddle[2];
}  // namespace neon

namespace {

MeanKernels withFloatKernels(MeanKernels kernels, const MeanKernels::Kernel<float> (&floats)[2]) {
    kernels.floatMiddle[0] = floats[0];
    kernels.floatMiddle[1] = floats[1];
    return kernels;
}

}  // namespace

const MeanKernels& meanKernelsFor(IsaLevel level) {
    static const MeanKernels none;
    switch (level) {
    case IsaLevel::Scalar: {
        static const MeanKernels kernels = withFloatKernels(MeanKernels{}, scalar::floatMeanMiddle);
        return kernels;
    }
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2: {
        static const MeanKernels kernels = withFloatKernels(avx2::meanKernels, avx2::floatMeanMiddle);
        return kernels;
    }
#endif
#if LISSELMARK_BUILT_AVX512
    case IsaLevel::Avx512: {
        static const MeanKernels kernels = withFloatKernels(avx512::meanKernels, avx512::floatMeanMiddle);
        return kernels;
    }
#endif
#if LISSELMARK_BUILT_NEON
    case IsaLevel::Neon: {
        static const MeanKernels kernels = withFloatKernels(neon::meanKernels, neon::floatMeanMiddle);
        return kernels;
    }
#endif
    default: return none;
    }
}

}  // namespace lisselmark
