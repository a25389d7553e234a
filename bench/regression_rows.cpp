/*
 * Registers the walk rows of `RegressionPlanes` with type 3, the regression.
 */
#include "estimators/fit/regression_plane.h"
#include "walk_rows.h"

namespace lisselmark::bench {

void registerRegressionRows(const BenchFrames& frames) {
    registerWalkRows<RegressionPlanes>("regression", 3, frames);
}

}  // namespace lisselmark::bench
