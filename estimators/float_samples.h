#ifndef LISSELMARK_ESTIMATORS_FLOAT_SAMPLES_H
#define LISSELMARK_ESTIMATORS_FLOAT_SAMPLES_H

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace lisselmark {

// Float clips are weighted as 16-bit clips whose sample value v stands for
// v * 65535: they use the 16-bit tables, and a difference between float
// samples is looked up at the 16-bit index it scales to.
inline constexpr int kFloatPeak = 65535;
inline constexpr double kFloatScale = 65535.0;

template <class Sample>
inline constexpr bool kFloatSample = std::is_floating_point_v<Sample>;

// The table index of a difference `delta` between float samples (in the
// combination the integer walk uses): delta * 65535 limited to
// -halfRange..halfRange and rounded to nearest, ties away from zero. `delta`
// is finite. Limiting first keeps the conversion in range; the limits are
// integers, so rounding cannot leave them.
inline int floatTableIndex(double delta, int halfRange) {
    const double limit = static_cast<double>(halfRange);
    const double scaled = std::min(std::max(delta * kFloatScale, -limit), limit);
    const int towardZero = static_cast<int>(scaled);
    const double fraction = scaled - static_cast<double>(towardZero);  // exact
    // Without branches: half the samples of a noisy plane round each way.
    return towardZero + static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
}

// A result computed in double, rounded once to float. False when the float is
// not finite (the walk then keeps the source sample).
inline bool roundToFiniteFloat(double value, float& result) {
    const float rounded = static_cast<float>(value);
    if (!std::isfinite(rounded)) return false;
    result = rounded;
    return true;
}

}  // namespace lisselmark

#endif
