/*
 * Routes a batch of plane fits to the scalar loop or the AVX2 code, with integer results rounded
 * from the same double values that either path yields.
 */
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
    // Reached only when `path` holds a value outside the enumerators, since both cases return.
    return false;
}

FitPath fastestFitPath() { return fitPathAvailable(FitPath::Avx2) ? FitPath::Avx2 : FitPath::Scalar; }

void fitBatchValues(FitPath path, const FitRequest* requests, int count, double* fitted) {
#if LISSELMARK_HAVE_AVX2_FIT
    // `path` is taken on trust here: the processor is not asked again.
    if (path == FitPath::Avx2) {
        fitBatchValuesAvx2(requests, count, fitted);
        return;
    }
#else
    (void)path;
#endif
    for (int n = 0; n < count; ++n)
        fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow, requests[n].centreCol);
}

void fitBatch(FitPath path, const FitRequest* requests, int count, int32_t peak, int32_t* results) {
    // A multiple of the AVX2 path's eight lanes, so only the last chunk can leave lanes unfilled.
    constexpr int kChunk = 64;
    double fitted[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        // A count of 150 runs as 64, 64 and 22.
        const int n = count - first < kChunk ? count - first : kChunk;
        fitBatchValues(path, requests + first, n, fitted);
        for (int m = 0; m < n; ++m) results[first + m] = roundFittedValue(fitted[m], peak);
    }
}

}  // namespace lisselmark
