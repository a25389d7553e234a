// The AVX-512 level's batched fit: its own but for the float sums of one
// group of four, which would half-fill its vectors (AVX2's).

#include "regression/fit_level_kernels.h"

namespace lisselmark::avx512 {

namespace {

constexpr FitKernels ownTable() {
    FitKernels t;
    t.level = IsaLevel::Avx512;
    t.sumsIntegerLanes = true;
    t.sumsWideFloatGroups = true;
    t.fitValues = &fitValuesInLanes;
    t.decompose = &decomposeInLanes;
    t.sumLanes = &sumNormalEquationLanes;
    floatSumsByForm<kFloatSumGroupWide>(t.sumFloatLanesWide);
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr FitKernels kOwnTable = ownTable();

}  // namespace

const FitKernels ownFitKernels = kOwnTable;

}  // namespace lisselmark::avx512
