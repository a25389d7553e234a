#include "estimators/median_estimator.h"
#include "walk_rows.h"

namespace lisselmark::bench {

void registerMedianRows(const BenchFrames& frames) {
    registerWalkRows<MedianEstimator>("median", 1, frames);
    registerWalkRows<MedianEstimator>("cwmedian", 2, frames);
}

}  // namespace lisselmark::bench
