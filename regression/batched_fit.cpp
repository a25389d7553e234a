#include "regression/batched_fit.h"

#include "platform/cpu_features.h"
#include "regression/plane_at_centre.h"

#if LISSELMARK_HAVE_AVX2_FIT
#include "regression/batched_fit_avx2.h"
#endif

namespace lisselmark {

bool fitPathAvailable(FitPath path) {
    switch (path) {
    case FitPath::Scalar:
        return true;
    case FitPath::Avx2:
#if LISSELMARK_HAVE_AVX2_FIT
        return cpuFeatures().avx2;
#else
        return false;
#endif
    }
    return false;
}

FitPath fastestFitPath() { return fitPathAvailable(FitPath::Avx2) ? FitPath::Avx2 : FitPath::Scalar; }

void fitBatch(FitPath path, const FitRequest* requests, int count, int32_t peak, int32_t* results) {
#if LISSELMARK_HAVE_AVX2_FIT
    if (path == FitPath::Avx2) {
        fitBatchAvx2(requests, count, peak, results);
        return;
    }
#else
    (void)path;
#endif
    for (int n = 0; n < count; ++n)
        results[n] = fitPlaneAtCentre(requests[n].eq, requests[n].centreRow, requests[n].centreCol, peak);
}

}  // namespace lisselmark
