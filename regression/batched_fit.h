#ifndef LISSELMARK_REGRESSION_BATCHED_FIT_H
#define LISSELMARK_REGRESSION_BATCHED_FIT_H

#include <cstdint>

#include "regression/normal_equations.h"

namespace lisselmark {

// One plane fit waiting for its decomposition: the normal equations of its
// window and the window centre in block coordinates (radius - firstRow,
// radius - firstCol).
struct FitRequest {
    NormalEquations eq;
    double centreRow;
    double centreCol;
};

// How a batch is decomposed: one fit after the other, or four at a time in
// the lanes of AVX2 registers. Both give the same results bit for bit.
enum class FitPath { Scalar, Avx2 };

// Whether this build has `path` and this processor can run it.
bool fitPathAvailable(FitPath path);

// The fastest path available here.
FitPath fastestFitPath();

// fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow,
// requests[n].centreCol) for n < count, computed along `path`, which must be
// available (ask once: the processor check is not cheap). A build without the
// AVX2 path runs the scalar one. Allocates nothing.
void fitBatchValues(FitPath path, const FitRequest* requests, int count, double* fitted);

// The same, each value rounded for an integer plane: results[n] =
// fitPlaneAtCentre(requests[n].eq, requests[n].centreRow,
// requests[n].centreCol, peak).
void fitBatch(FitPath path, const FitRequest* requests, int count, int32_t peak, int32_t* results);

}  // namespace lisselmark

#endif
