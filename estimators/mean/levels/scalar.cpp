// The scalar level's weighted mean: integer planes on the walk, float planes'
// middle stretch through the portable kernel over the one-lane layer (sharing
// and reusing weights pays there too). Whole: every slot is set.

#include "estimators/mean/mean_level_kernels.h"
#include "estimators/mean/mean_estimator.h"
#include "estimators/plane_walk.h"

namespace lisselmark::scalar {

namespace {

template <class Sample, bool D2>
void walkPlaneMean(const PlaneJob<Sample>& job) {
    MeanEstimator estimator(EstimatorSettings{0, job.peak});
    walkPlane<Sample, D2>(job, estimator);
}

constexpr MeanKernels ownTable() {
    MeanKernels t;
    t.level = IsaLevel::Scalar;
    t.lanes = 1;
    t.plain8[0] = &walkPlaneMean<std::uint8_t, false>;
    t.plain8[1] = &walkPlaneMean<std::uint8_t, true>;
    t.plain16[0] = &walkPlaneMean<std::uint16_t, false>;
    t.plain16[1] = &walkPlaneMean<std::uint16_t, true>;
    // The walk reads samples above peak as peak.
    t.clamped16[0] = &walkPlaneMean<std::uint16_t, false>;
    t.clamped16[1] = &walkPlaneMean<std::uint16_t, true>;
    t.floatMiddle[0] = &meanFloatMiddleInLanes<false>;
    t.floatMiddle[1] = &meanFloatMiddleInLanes<true>;
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr MeanKernels kOwnTable = ownTable();

}  // namespace

const MeanKernels ownMeanKernels = kOwnTable;

}  // namespace lisselmark::scalar
