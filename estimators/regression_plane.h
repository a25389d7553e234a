#ifndef LISSELMARK_ESTIMATORS_REGRESSION_PLANE_H
#define LISSELMARK_ESTIMATORS_REGRESSION_PLANE_H

#include "estimators/plane_job.h"
#include "estimators/regression_estimator.h"

namespace lisselmark {

// The regression estimator over whole integer planes, four outputs at a time:
// their weights are formed side by side and their normal equations summed
// side by side, each output's sums in block order exactly as
// RegressionEstimator sums them on the walk (the same additions of the same
// operands in the same order, only interleaved with its neighbours'). The
// fits then go through the estimator's batch. The output is the walk's, bit
// for bit.
//
// One object serves a whole frame call.
class RegressionPlanes {
public:
    // The settings' fit kernels decompose the batches, as RegressionEstimator's.
    explicit RegressionPlanes(const EstimatorSettings& settings) : estimator_(settings) {}

    template <class Sample, bool D2>
    void filterPlane(const PlaneJob<Sample>& job);

private:
    RegressionEstimator estimator_;
};

}  // namespace lisselmark

#endif
