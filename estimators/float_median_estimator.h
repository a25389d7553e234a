#ifndef LISSELMARK_ESTIMATORS_FLOAT_MEDIAN_ESTIMATOR_H
#define LISSELMARK_ESTIMATORS_FLOAT_MEDIAN_ESTIMATOR_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "estimators/median_plane.h"
#include "estimators/plane_job.h"

namespace lisselmark {

// The weighted medians of float planes (resType 1 and 2), by the rule of
// MedianEstimator: the window's values in ascending order, the weights of
// equal values pooled in visiting order (the centre bonus last), the first
// value at which the running sum in ascending order exceeds half the total.
// Instead of a histogram the window's samples are sorted by (value, visiting
// index), which orders equal values as the histogram's bins receive them.
//
// The result is the first visited sample of the chosen value (so of +0 and
// -0 in one window, which are one value, the one met first). A total that is
// not finite keeps the source sample.
class FloatMedianEstimator {
public:
    explicit FloatMedianEstimator(const EstimatorSettings& settings) : centreWeighted_(settings.resType == 2) {}

    void beginPlane(const PlaneWeights& weights, int) {
        bonus_ = centreWeighted_ ? centreBonus(weights) : 0.0;
        const auto d = static_cast<std::size_t>(weights.diameter);
        values_.resize(d * d + 1);  // the window and the bonus
        weights_.resize(d * d + 1);
        keys_.resize(d * d + 1);
    }

    void beginSample(const WindowGeometry&, float centre) {
        count_ = 0;
        centre_ = centre;
    }

    void add(int, int, float n, double w) { push(n, w); }

    bool finish(double weightSum, float& result) {
        double total = weightSum;
        if (centreWeighted_) {
            push(centre_, bonus_);
            total = total + bonus_;
        }
        if (!std::isfinite(total)) return false;
        const double half = total * 0.5;
        std::sort(keys_.begin(), keys_.begin() + count_);
        double running = 0.0;
        for (unsigned k = 0; k < count_;) {
            const std::uint32_t value = keyValue(keys_[k]);
            const unsigned first = keyIndex(keys_[k]);
            double bin = 0.0;
            for (; k < count_ && keyValue(keys_[k]) == value; ++k) bin = bin + weights_[keyIndex(keys_[k])];
            running = running + bin;
            if (running > half) {
                result = values_[first];
                return true;
            }
        }
        return false;
    }

private:
    // Orders finite floats as their values, with -0 and +0 as one value.
    static std::uint32_t orderedBits(float v) {
        if (v == 0.0f) return 0x80000000u;
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    }
    static std::uint32_t keyValue(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
    static unsigned keyIndex(std::uint64_t key) { return static_cast<unsigned>(key & 0xFFFFFFFFu); }

    void push(float value, double weight) {
        values_[count_] = value;
        weights_[count_] = weight;
        keys_[count_] = (static_cast<std::uint64_t>(orderedBits(value)) << 32) | count_;
        ++count_;
    }

    bool centreWeighted_;
    double bonus_ = 0.0;
    float centre_ = 0.0f;
    unsigned count_ = 0;
    std::vector<float> values_;
    std::vector<double> weights_;
    std::vector<std::uint64_t> keys_;
};

}  // namespace lisselmark

#endif
