// How the weighted mean's vector kernels (integer and float planes) cover a
// row's middle column stretch; included only by sources compiled per vector
// level, so everything here lives in the level's namespace.
#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_MIDDLE_STRETCH_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_MIDDLE_STRETCH_H

#include <type_traits>

#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// Calls group(vectors, x) for groups of two vectors (vectors is an
// std::integral_constant) over the outputs xBegin .. xEnd - 1; the last group
// overlaps the one before it instead of leaving a remainder (no output
// depends on another). A stretch narrower than two vectors gets one or two
// single vectors.
template <class Group>
[[gnu::always_inline]] inline void coverMiddleStretch(int xBegin, int xEnd, Group&& group) {
    constexpr int kGroup = 2 * kLanes;
    if (xEnd - xBegin >= kGroup) {
        int x = xBegin;
        for (; x + kGroup <= xEnd; x += kGroup) group(std::integral_constant<int, 2>{}, x);
        if (x < xEnd) group(std::integral_constant<int, 2>{}, xEnd - kGroup);
    } else {
        group(std::integral_constant<int, 1>{}, xBegin);
        if (xEnd - xBegin > kLanes) group(std::integral_constant<int, 1>{}, xEnd - kLanes);
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
