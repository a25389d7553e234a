#ifndef LISSELMARK_ESTIMATORS_MEAN_ESTIMATOR_H
#define LISSELMARK_ESTIMATORS_MEAN_ESTIMATOR_H

#include <cmath>

#include "estimators/float_samples.h"
#include "estimators/plane_job.h"

namespace lisselmark {

// Rounds a non-negative quotient half up and truncates it to a 32-bit
// integer. Declines (false) for NaN and values outside the int32 range, where
// the conversion would be undefined: the walk then keeps the source sample.
inline bool roundHalfUpToInt32(double quotient, int& result) {
    const double rounded = quotient + 0.5;
    if (!(rounded > -2147483649.0 && rounded < 2147483648.0)) return false;
    result = static_cast<int>(rounded);
    return true;
}

// Weighted mean of the window: sum of w * n (one fused multiply-add per
// sample) over the sum of w, rounded half up; on float planes the quotient
// rounded once to float, kept only when finite.
class MeanEstimator {
public:
    explicit MeanEstimator(const EstimatorSettings&) {}

    void beginPlane(const PlaneWeights&, int) {}
    template <class Value>
    void beginSample(const WindowGeometry&, Value) {
        acc_ = 0.0;
    }
    template <class Value>
    void add(int, int, Value n, double w) {
        acc_ = std::fma(w, static_cast<double>(n), acc_);
    }
    bool finish(double weightSum, int& result) const { return roundHalfUpToInt32(acc_ / weightSum, result); }
    bool finish(double weightSum, float& result) const { return roundToFiniteFloat(acc_ / weightSum, result); }

private:
    double acc_ = 0.0;
};

}  // namespace lisselmark

#endif
