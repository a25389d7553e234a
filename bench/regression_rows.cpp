#include "estimators/regression_estimator.h"
#include "walk_rows.h"

namespace lisselmark::bench {

void registerRegressionRows(const BenchFrames& frames) { registerWalkRows<RegressionEstimator>("regression", 3, frames); }

}  // namespace lisselmark::bench
