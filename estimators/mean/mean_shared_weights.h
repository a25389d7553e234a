// The weighted mean's rows with full windows on planes that are their own
// reference, each pair of samples' weight formed once; included only by
// sources compiled per vector level.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_SHARED_WEIGHTS_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_SHARED_WEIGHTS_H

#include <cstdint>

#include "estimators/mean/mean_lane_plane.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// Outputs of rows r to height - r - 1, columns 2r to width - 2r - 1 (r half
// the diameter), bit-identical to the walk. Declines (false, nothing
// written) where the diameter is not one it is built for or those columns
// are too few; the plane must be its own reference.
template <class Sample, bool Clamp>
bool meanSharedWeightRows(const mean_lanes::LanePlane<Sample>& plane);

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
