// The weighted mean's kernels of each level this build holds. The build
// defines LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "estimators/mean_plane.h"

#include "estimators/mean_plane_float_avx2.h"

namespace lisselmark {

namespace avx2 {
extern const MeanKernels meanKernels;
}
namespace avx512 {
extern const MeanKernels meanKernels;
}
namespace neon {
extern const MeanKernels meanKernels;
}

namespace {

// Float planes have an AVX2 kernel of their own, which AVX-512 processors
// run too.
[[maybe_unused]] MeanKernels withAvx2FloatKernels(MeanKernels kernels) {
    kernels.floatMiddle[0] = &avx2::meanFloatMiddleColumns<false>;
    kernels.floatMiddle[1] = &avx2::meanFloatMiddleColumns<true>;
    return kernels;
}

}  // namespace

const MeanKernels& meanKernelsFor(IsaLevel level) {
    static const MeanKernels none;
    switch (level) {
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2: {
        static const MeanKernels kernels = withAvx2FloatKernels(avx2::meanKernels);
        return kernels;
    }
#endif
#if LISSELMARK_BUILT_AVX512
    case IsaLevel::Avx512: {
#if LISSELMARK_BUILT_AVX2
        static const MeanKernels kernels = withAvx2FloatKernels(avx512::meanKernels);
        return kernels;
#else
        return avx512::meanKernels;
#endif
    }
#endif
#if LISSELMARK_BUILT_NEON
    case IsaLevel::Neon:
        return neon::meanKernels;
#endif
    default:
        return none;
    }
}

}  // namespace lisselmark
