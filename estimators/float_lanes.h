// The float rule in the lanes of a level's vectors: the test for finite
// lanes and the table index of a difference, for the float kernels of every
// estimator. Included only by sources compiled per vector level, so
// everything here lives in the level's namespace.
#ifndef LISSELMARK_ESTIMATORS_FLOAT_LANES_H
#define LISSELMARK_ESTIMATORS_FLOAT_LANES_H

#include "estimators/float_samples.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL::float_lanes {

[[gnu::always_inline]] inline Mask finite(Doubles v) { return less(magnitude(v), splat(__builtin_inf())); }

// The distance from the table's centre of each lane's (finite) difference,
// as floatTableDistance forms it.
[[gnu::always_inline]] inline Ints tableDistance(Doubles delta, Doubles limit) {
    const Doubles scaled = minimum(magnitude(delta * splat(kFloatScale)), limit);
    return truncateToInts(scaled + splat(kJustBelowHalf));
}

}  // namespace lisselmark::LISSELMARK_LEVEL::float_lanes

#endif
