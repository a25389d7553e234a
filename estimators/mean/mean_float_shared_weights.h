// The float mean's kernel for planes that are their own window centres;
// included only by sources compiled per vector level.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_FLOAT_SHARED_WEIGHTS_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_FLOAT_SHARED_WEIGHTS_H

#include "estimators/mean/mean_lane_plane.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// The middle column stretch (at least kLanes wide) of a plane whose source
// is its reference, every sample finite, d2 off. False, with nothing done,
// for diameters above 15, whose kept weights would not fit the caches.
bool meanFloatSharedWeights(const mean_lanes::LanePlane<float>& p);

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
