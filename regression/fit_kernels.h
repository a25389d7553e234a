#ifndef LISSELMARK_REGRESSION_FIT_KERNELS_H
#define LISSELMARK_REGRESSION_FIT_KERNELS_H

#include "platform/isa_level.h"
#include "regression/batched_fit.h"

namespace lisselmark {

using Matrix3x3 = double[3][3];

// How many neighbouring windows a lane sum kernel sums at once.
inline constexpr int kSumGroup = 4;
// Doubles readable past the last weight and the last value of a group.
inline constexpr int kSumPadding = 8;

// The weights and values of kSumGroup windows of the same shape (rows x
// columns, every column inside the plane), for a lane sum kernel. Window l's
// weight at block row k, column c is weights[(k * columns + c) * kSumGroup + l],
// its value values[k * valueStride + c + l]. Plain data only: the level
// sources that read it share no code.
struct LaneSumGroup {
    const double* weights = nullptr;
    const double* values = nullptr;
    int valueStride = 0;
    int rows = 0;
    int columns = 0;
};

// The batched fit of one level. Every level gives the same results, bit for
// bit; none of its functions allocates.
struct FitKernels {
    // fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow,
    // requests[n].centreCol) for n < count.
    void (*fitValues)(const FitRequest* requests, int count, double* fitted) = nullptr;
    // For each n < count, what decomposeSvd3x3(a[n], d[n], v[n]) gives.
    void (*decompose)(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) = nullptr;
    // equations[l] = the normal equations NormalEquationSums gives for
    // window l of the group, its samples added in block order; each window
    // in a vector lane of its own. Null at the scalar level.
    void (*sumLanes)(const LaneSumGroup& group, NormalEquations* equations) = nullptr;
};

// The kernels of `level`, which must be built (see isaLevelBuilt): the
// scalar ones fit one request after the other. Meant to be asked once, at
// filter creation.
const FitKernels& fitKernelsFor(IsaLevel level);

}  // namespace lisselmark

#endif
