#include "estimators/float_median_estimator.h"
#include "estimators/median_estimator.h"
#include "walk_rows.h"

namespace lisselmark::bench {

void registerMedianRows(const BenchFrames& frames) {
    registerWalkRows<MedianEstimator, FloatMedianEstimator>("median", 1, frames);
    registerWalkRows<MedianEstimator, FloatMedianEstimator>("cwmedian", 2, frames);
}

}  // namespace lisselmark::bench
