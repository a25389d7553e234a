// The batched fit's kernels as each level compiles them, for the level's own
// table (levels/<level>.cpp); only for sources compiled once per level.
#ifndef LISSELMARK_REGRESSION_FIT_LEVEL_KERNELS_H
#define LISSELMARK_REGRESSION_FIT_LEVEL_KERNELS_H

#include "estimators/fit/fit_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

// batched_fit_lanes.cpp
void fitValuesInLanes(const FitRequest* requests, int count, double* fitted);
void decomposeInLanes(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count);
// normal_equation_lanes.cpp
void sumNormalEquationLanes(const LaneSumGroup& group, NormalEquations* equations);
// float_normal_equation_lanes.cpp, for groups of kSumGroup and kFloatSumGroupWide
template <int Group, IndexForm Form>
void sumFloatNormalEquationLanes(const FloatLaneSumGroup& group, NormalEquations* equations);

// The slots of `table` that take one kernel per IndexForm: table[form] =
// &sumFloatNormalEquationLanes<Group, form>.
template <int Group>
constexpr void floatSumsByForm(FloatLaneSumKernel (&table)[3]) {
    table[0] = &sumFloatNormalEquationLanes<Group, IndexForm::Plain>;
    table[1] = &sumFloatNormalEquationLanes<Group, IndexForm::Doubled>;
    table[2] = &sumFloatNormalEquationLanes<Group, IndexForm::Mirrored>;
}

// The table of a vector level whose kernels are the portable ones, with
// the float sums of groups of `FloatGroup` (the other group size left null).
template <int FloatGroup>
constexpr FitKernels vectorFitKernels(IsaLevel level) {
    FitKernels t;
    t.level = level;
    t.sumsIntegerLanes = true;
    t.sumsWideFloatGroups = FloatGroup == kFloatSumGroupWide;
    t.fitValues = &fitValuesInLanes;
    t.decompose = &decomposeInLanes;
    t.sumLanes = &sumNormalEquationLanes;
    floatSumsByForm<FloatGroup>(FloatGroup == kSumGroup ? t.sumFloatLanes : t.sumFloatLanesWide);
    return t;
}

extern const FitKernels ownFitKernels;

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
