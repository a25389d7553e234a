// The NEON level's batched fit, all its own but for the sums of two float
// groups at once.

#include "regression/fit_level_kernels.h"

namespace lisselmark::neon {

namespace {

constexpr FitKernels ownTable() {
    FitKernels t;
    t.level = IsaLevel::Neon;
    t.sumsIntegerLanes = true;
    t.sumsWideFloatGroups = false;
    t.fitValues = &fitValuesInLanes;
    t.decompose = &decomposeInLanes;
    t.sumLanes = &sumNormalEquationLanes;
    floatSumsByForm<kSumGroup>(t.sumFloatLanes);
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr FitKernels kOwnTable = ownTable();

}  // namespace

const FitKernels ownFitKernels = kOwnTable;

}  // namespace lisselmark::neon
