/*
 * Registers `MedianPlanes` twice among the walk rows, the number 1 or 2 choosing the form.
 */
#include "estimators/median/median_plane.h"
#include "walk_rows.h"

namespace lisselmark::bench {

void registerMedianRows(const BenchFrames& frames) {
    registerWalkRows<MedianPlanes>("median", 1, frames);
    registerWalkRows<MedianPlanes>("cwmedian", 2, frames);
}

}  // namespace lisselmark::bench
