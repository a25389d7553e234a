// The float rule in the lanes of a level's vectors: the test for finite
// lanes, the difference, its table index and a sample's weight, for the
// float kernels of every estimator. Included only by sources compiled per vector level, so
// everything here lives in the level's namespace.
#ifndef LISSELMARK_WEIGHTS_FLOAT_LANES_H
#define LISSELMARK_WEIGHTS_FLOAT_LANES_H

#include <cstddef>

#include "weights/float_samples.h"
#include "platform/vector.h"
#include "weights/index_form.h"

namespace lisselmark::LISSELMARK_LEVEL::float_lanes {

[[gnu::always_inline]] inline Mask finite(Doubles v) { return less(magnitude(v), splat(__builtin_inf())); }

// The distance from the table's centre of each lane's (finite) difference,
// as floatTableDistance forms it.
[[gnu::always_inline]] inline Ints tableDistance(Doubles delta, Doubles limit) {
    const Doubles scaled = minimum(magnitude(delta * splat(kFloatScale)), limit);
    return truncateToInts(scaled + splat(kJustBelowHalf));
}

// Each lane's difference in the walk's order of operations: c - n; with
// d2 on a border sample 2 (c - n); inside the plane (2c - n) - m for the
// mirrored partner m (`twiceC` is 2c, exact; m is used only then).
template <IndexForm Form>
[[gnu::always_inline]] inline Doubles difference(Doubles c, Doubles twiceC, Doubles n, Doubles m) {
    if constexpr (Form == IndexForm::Plain) {
        return c - n;
    } else if constexpr (Form == IndexForm::Doubled) {
        const Doubles once = c - n;
        return once + once;
    } else {
        return (twiceC - n) - m;
    }
}

// The weight of window samples n against centres c: `spatial` times the
// table entry of their difference. The partners are read (at mirror +
// offset) in the mirrored form only. With CheckFinite, `usable` comes in as
// the lanes whose centre is finite and leaves as those whose sample and
// partner are too; the others weigh +0.0 and look up the table's centre.
template <IndexForm Form, bool CheckFinite>
[[gnu::always_inline]] inline Doubles sampleWeight(Doubles c, Doubles twiceC, Doubles n, const float* mirror,
                                                   std::ptrdiff_t offset, Doubles spatial, const double* table,
                                                   Doubles limit, Mask& usable) {
    Doubles m = zeros();
    if constexpr (Form == IndexForm::Mirrored) {
        m = loadFloats(mirror + offset);
        if constexpr (CheckFinite) usable = both(usable, finite(m));
    }
    Doubles delta = difference<Form>(c, twiceC, n, m);
    if constexpr (!CheckFinite) {
        return spatial * lookup(table, tableDistance(delta, limit));
    } else {
        usable = both(usable, finite(n));
        delta = select(usable, delta, zeros());
        return select(usable, spatial * lookup(table, tableDistance(delta, limit)), zeros());
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL::float_lanes

#endif
