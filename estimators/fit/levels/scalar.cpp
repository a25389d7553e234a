// The scalar level's batched fit: one request after the other, the float
// windows' sums one output after the other as the float walk adds them,
// and the portable lane sums over the one-lane layer for the slots a level
// that sums no integer lanes and no wide float groups never calls. Whole:
// every slot is set. Integer planes go one output at a time on the walk,
// faster here than four outputs summed side by side.

#include <cmath>

#include "estimators/fit/fit_level_kernels.h"
#include "estimators/fit/normal_equation_sums.h"
#include "estimators/fit/plane_at_centre.h"
#include "estimators/fit/svd3x3.h"
#include "weights/float_samples.h"

namespace lisselmark::scalar {

namespace {

void fitValuesOneByOne(const FitRequest* requests, int count, double* fitted) {
    for (int n = 0; n < count; ++n)
        fitted[n] = fitPlaneValueAtCentre(requests[n].eq, requests[n].centreRow, requests[n].centreCol);
}

void decomposeOneByOne(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count) {
    for (int n = 0; n < count; ++n) decomposeSvd3x3(a[n], d[n], v[n]);
}

// Window `lane` of the group, its samples added in block order and those
// left out skipped, as the float walk does.
template <IndexForm Form, bool KnownFinite>
NormalEquations floatWindowSums(const FloatLaneSumGroup& g, int lane) {
    constexpr bool kD2 = Form != IndexForm::Plain;
    constexpr bool kInterior = Form == IndexForm::Mirrored;
    NormalEquationSums sums;
    const double c = g.centres[lane];
    if (!std::isfinite(c)) return sums.equations();
    const int d = g.diameter;
    const int halfRange = static_cast<int>(g.halfRange);
    const float* row = g.window + lane;
    const float* mirror = kInterior ? g.mirror + lane : nullptr;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    for (int k = 0; k < g.rows; ++k) {
        for (int j = 0; j < d; ++j) {
            double delta;
            if (!floatDifference<kD2, kInterior, KnownFinite>(c, row[j], [&] { return mirror[-j]; }, delta)) continue;
            const double w = spatialRow[j] * g.diffCentre[floatTableDistance(delta, halfRange)];
            sums.add(static_cast<double>(k), static_cast<double>(j), w, static_cast<double>(row[j]));
        }
        row += g.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (kInterior) mirror -= g.stride;
        spatialRow += d;
    }
    return sums.equations();
}

template <IndexForm Form>
void floatSumsOneByOne(const FloatLaneSumGroup& g, NormalEquations* equations) {
    for (int l = 0; l < kSumGroup; ++l)
        equations[l] = g.allFinite ? floatWindowSums<Form, true>(g, l) : floatWindowSums<Form, false>(g, l);
}

constexpr FitKernels ownTable() {
    FitKernels t;
    t.level = IsaLevel::Scalar;
    t.sumsIntegerLanes = false;
    t.sumsWideFloatGroups = false;
    t.fitValues = &fitValuesOneByOne;
    t.decompose = &decomposeOneByOne;
    t.sumLanes = &sumNormalEquationLanes;
    t.sumFloatLanes[0] = &floatSumsOneByOne<IndexForm::Plain>;
    t.sumFloatLanes[1] = &floatSumsOneByOne<IndexForm::Doubled>;
    t.sumFloatLanes[2] = &floatSumsOneByOne<IndexForm::Mirrored>;
    floatSumsByForm<kFloatSumGroupWide>(t.sumFloatLanesWide);
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr FitKernels kOwnTable = ownTable();

}  // namespace

const FitKernels ownFitKernels = kOwnTable;

}  // namespace lisselmark::scalar
