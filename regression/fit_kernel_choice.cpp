// The batched fit's kernels of each level this build holds. The build
// defines LISSELMARK_BUILT_<LEVEL> for the levels it compiles kernels for.

#include "regression/fit_kernels.h"
#include "regression/plane_at_centre.h"
#include "regression/svd3x3.h"

namespace lisselmark {

namespace avx2 {
extern const FitKernels fitKernels;
}
namespace avx512 {
extern const FitKernels fitKernels;
}
namespace neon {
extern const FitKernels fitKernels;
}

namespace {

void fitValuesScalar(const FitRequest* requests, int count, double* fitted) {
    for (int n = 0; n < count; ++n)
        fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow, requests[n].centreCol);
}

void decomposeScalar(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) {
    for (int n = 0; n < count; ++n) decomposeSvd3x3(a[n], d[n], v[n]);
}

constexpr FitKernels kScalarFitKernels = {&fitValuesScalar, &decomposeScalar};

}  // namespace

const FitKernels& fitKernelsFor(IsaLevel level) {
    switch (level) {
#if LISSELMARK_BUILT_AVX2
    case IsaLevel::Avx2: return avx2::fitKernels;
#endif
#if LISSELMARK_BUILT_AVX512
    case IsaLevel::Avx512: return avx512::fitKernels;
#endif
#if LISSELMARK_BUILT_NEON
    case IsaLevel::Neon: return neon::fitKernels;
#endif
    default: return kScalarFitKernels;
    }
}

}  // namespace lisselmark
