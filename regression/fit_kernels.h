#ifndef LISSELMARK_REGRESSION_FIT_KERNELS_H
#define LISSELMARK_REGRESSION_FIT_KERNELS_H

#include "platform/isa_level.h"
#include "regression/batched_fit.h"

namespace lisselmark {

using Matrix3x3 = double[3][3];

// The batched fit of one level. Every level gives the same results, bit for
// bit; neither function allocates.
struct FitKernels {
    // fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow,
    // requests[n].centreCol) for n < count.
    void (*fitValues)(const FitRequest* requests, int count, double* fitted) = nullptr;
    // For each n < count, what decomposeSvd3x3(a[n], d[n], v[n]) gives.
    void (*decompose)(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) = nullptr;
};

// The kernels of `level`, which must be built (see isaLevelBuilt): the
// scalar ones fit one request after the other. Meant to be asked once, at
// filter creation.
const FitKernels& fitKernelsFor(IsaLevel level);

}  // namespace lisselmark

#endif
