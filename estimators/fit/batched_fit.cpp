/*
 * Fits planes in chunks, so a fixed stack buffer holds the kernels' values until they are rounded
 * into results.
 */
#include "estimators/fit/batched_fit.h"

#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/plane_at_centre.h"
#include "estimators/fit/svd3x3.h"

namespace lisselmark {

void fitBatch(const FitKernels& kernels, const FitRequest* requests, int count, int32_t peak, int32_t* results) {
    constexpr int kChunk = 64;
    double fitted[kChunk];
    for (int first = 0; first < count; first += kChunk) {
        // The last chunk takes what remains: 130 requests run as 64, 64 and 2.
        const int n = count - first < kChunk ? count - first : kChunk;
        kernels.fitValues(requests + first, n, fitted);
        for (int m = 0; m < n; ++m) results[first + m] = roundFittedValue(fitted[m], peak);
    }
}

}  // namespace lisselmark
