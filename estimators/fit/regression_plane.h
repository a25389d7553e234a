#ifndef LISSELMARK_ESTIMATORS_FIT_REGRESSION_PLANE_H
#define LISSELMARK_ESTIMATORS_FIT_REGRESSION_PLANE_H

#include "estimators/plane_job.h"
#include "estimators/median/median_kernels.h"
#include "estimators/fit/regression_estimator.h"
#include "estimators/fit/fit_kernels.h"

namespace lisselmark {

// The regression estimator over whole planes, four outputs at a time: on
// integer planes their weights are formed by the medians' weight kernel of
// the level and their normal equations summed by the level's lane sum
// kernel; on float planes the level's float lane sum kernel forms the
// weights by the float rule on the way. Each output's sums run in block
// order exactly as RegressionEstimator sums them on the walk (the same
// operations on the same operands in the same order, in a vector lane of
// its own; a float sample the walk leaves out adds zeros). The fits then go
// through the estimator's batch. The output is the walk's, bit for bit. At a
// level that does not sum integer windows in lanes (the scalar one) an
// integer plane goes through the walk, which is faster there than four
// outputs summed side by side.
//
// One object serves a whole frame call.
class RegressionPlanes {
public:
    // The settings' fit kernels decompose the batches, as RegressionEstimator's.
    explicit RegressionPlanes(const EstimatorSettings& settings)
        : estimator_(settings), fit_(settings.fit ? *settings.fit : fitKernelsFor(IsaLevel::Scalar)),
          median_(settings.median ? *settings.median : medianKernelsFor(IsaLevel::Scalar)) {}

    template <class Sample, bool D2>
    void filterPlane(const PlaneJob<Sample>& job);

private:
    RegressionEstimator estimator_;
    const FitKernels& fit_;
    const MedianKernels& median_;
};

}  // namespace lisselmark

#endif
