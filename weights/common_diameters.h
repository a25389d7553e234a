// Kernels specialised for the common window diameters; included only by
// sources compiled per vector level, so everything here lives in the level's
// namespace.
#ifndef LISSELMARK_WEIGHTS_COMMON_DIAMETERS_H
#define LISSELMARK_WEIGHTS_COMMON_DIAMETERS_H

#include <type_traits>

#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

// Calls f(fixed) with fixed an std::integral_constant holding the diameter
// where it is a common one (3, 5, 7 or 9), so that the compiler knows the
// window's size, and 0 (the diameter known at run time only) elsewhere.
template <class F>
[[gnu::always_inline]] inline void withCommonDiameter(int diameter, F&& f) {
    switch (diameter) {
    case 3: return f(std::integral_constant<int, 3>{});
    case 5: return f(std::integral_constant<int, 5>{});
    case 7: return f(std::integral_constant<int, 7>{});
    case 9: return f(std::integral_constant<int, 9>{});
    default: return f(std::integral_constant<int, 0>{});
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
