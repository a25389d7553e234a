#include "estimators/regression_estimator.h"
#include "estimators/regression_plane.h"
#include "walk_rows.h"

namespace lisselmark::bench {

void registerRegressionRows(const BenchFrames& frames) {
    registerWalkRows<RegressionPlanes, RegressionEstimator>("regression", 3, frames);
}

}  // namespace lisselmark::bench
