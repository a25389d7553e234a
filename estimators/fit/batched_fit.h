#ifndef LISSELMARK_REGRESSION_BATCHED_FIT_H
#define LISSELMARK_REGRESSION_BATCHED_FIT_H

#include <cstdint>

#include "estimators/fit/normal_equations.h"

namespace lisselmark {

// One plane fit waiting for its decomposition: the normal equations of its
// window and the window centre in block coordinates (radius - firstRow,
// radius - firstCol).
struct FitRequest {
    NormalEquations eq;
    double centreRow;
    double centreCol;
};

struct FitKernels;

// results[n] = fitPlaneAtCentre(requests[n].eq, requests[n].centreRow,
// requests[n].centreCol, peak) for n < count, through `kernels`' fitted
// values each rounded for an integer plane. Allocates nothing.
void fitBatch(const FitKernels& kernels, const FitRequest* requests, int count, int32_t peak, int32_t* results);

}  // namespace lisselmark

#endif
