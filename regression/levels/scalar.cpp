// The scalar level's batched fit: one request after the other, and the
// portable lane sums over the one-lane layer. Whole: every slot is set.
// Integer planes go one output at a time on the walk, faster here than four
// outputs summed side by side.

#include "regression/fit_level_kernels.h"
#include "regression/plane_at_centre.h"
#include "regression/svd3x3.h"

namespace lisselmark::scalar {

namespace {

void fitValuesOneByOne(const FitRequest* requests, int count, double* fitted) {
    for (int n = 0; n < count; ++n)
        fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow, requests[n].centreCol);
}

void decomposeOneByOne(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) {
    for (int n = 0; n < count; ++n) decomposeSvd3x3(a[n], d[n], v[n]);
}

constexpr FitKernels ownTable() {
    FitKernels t;
    t.level = IsaLevel::Scalar;
    t.sumsIntegerLanes = false;
    t.sumsWideFloatGroups = false;
    t.fitValues = &fitValuesOneByOne;
    t.decompose = &decomposeOneByOne;
    t.sumLanes = &sumNormalEquationLanes;
    floatSumsByForm<kSumGroup>(t.sumFloatLanes);
    floatSumsByForm<kFloatSumGroupWide>(t.sumFloatLanesWide);
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr FitKernels kOwnTable = ownTable();

}  // namespace

const FitKernels ownFitKernels = kOwnTable;

}  // namespace lisselmark::scalar
