#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_ESTIMATOR_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_ESTIMATOR_H

#include <cmath>

#include "weights/float_samples.h"
#include "estimators/output_limits.h"
#include "estimators/plane_job.h"
#include "platform/fused_multiply_add.h"

namespace lisselmark {

// Rounds a non-negative quotient half up and truncates it to a 32-bit
// integer. Declines (false) for NaN and values outside the int32 range, where
// the conversion would be undefined: the walk then keeps the source sample.
[[gnu::always_inline]] inline bool roundHalfUpToInt32(double quotient, int& result) {
    const double rounded = quotient + 0.5;
    if (!(rounded > kRoundedInt32Low && rounded < kRoundedInt32High)) return false;
    result = static_cast<int>(rounded);
    return true;
}

// Weighted mean of the window: sum of w * n (one fused multiply-add per
// sample) over the sum of w, rounded half up; on float planes the quotient
// rounded once to float, kept only when finite.
//
// `Level` only gives a vector level's copy a type of its own: a kernel built
// with that level's instructions walks its border columns with
// BasicMeanEstimator<a type of its own level>, so its walk can never stand in
// for the baseline one (whose std::fma may be a library call).
template <class Level = void>
class BasicMeanEstimator {
public:
    explicit BasicMeanEstimator(const EstimatorSettings&) {}

    void beginPlane(const PlaneWeights&, int) {}
    template <class Value>
    void beginSample(const WindowGeometry&, Value) {
        acc_ = 0.0;
    }
    template <class Value>
    void add(int, int, Value n, double w) {
        acc_ = fusedMultiplyAdd(w, static_cast<double>(n), acc_);
    }
    bool finish(double weightSum, int& result) const { return roundHalfUpToInt32(acc_ / weightSum, result); }
    bool finish(double weightSum, float& result) const { return roundToFiniteFloat(acc_ / weightSum, result); }

private:
    double acc_ = 0.0;
};

using MeanEstimator = BasicMeanEstimator<>;

}  // namespace lisselmark

#endif
