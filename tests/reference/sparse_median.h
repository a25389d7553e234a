#ifndef LISSELMARK_TESTS_REFERENCE_SPARSE_MEDIAN_H
#define LISSELMARK_TESTS_REFERENCE_SPARSE_MEDIAN_H

#include <cmath>

#include "estimators/median/median_plane.h"
#include "estimators/plane_job.h"
#include "sparse_weight_histogram.h"

namespace lisselmark::reference {

// Weighted median of the window (resType 1), or centre-weighted median
// (resType 2): the weights of equal values are pooled in visiting order; with
// resType 2 the centre bonus then goes to the bin of the centre value and to
// the total. The output is the smallest value at which the running sum, in
// increasing value order, exceeds half the total; on an exact half the next
// value with weight is taken.
//
// A second reference beside the literal histogram, on the plane walk: it
// reaches the same pools and sums through a histogram that tracks the bins it
// touched. One object serves a whole frame call: its histogram (peak + 1
// bins) is allocated once and only the bins a window touched are cleared. When the
// total with the bonus is not finite the source sample is kept.
//
// With resType 2, beginPlane reads PlaneWeights::diffFirst, which must be set.
class SparseMedianEstimator {
public:
    explicit SparseMedianEstimator(const EstimatorSettings& settings)
        : centreWeighted_(settings.resType == 2), histogram_(settings.peak) {}

    void beginPlane(const PlaneWeights& weights, int) {
        bonus_ = centreWeighted_ ? centreBonus(weights) : 0.0;
        const auto d = static_cast<std::size_t>(weights.diameter);
        histogram_.reserve(d * d + 1);  // the window and the bonus
    }

    void beginSample(const WindowGeometry&, int centre) {
        histogram_.clear();
        centre_ = centre;
    }

    void add(int, int, int n, double w) { histogram_.add(n, w); }

    bool finish(double weightSum, int& result) {
        double total = weightSum;
        if (centreWeighted_) {
            histogram_.add(centre_, bonus_);
            total = total + bonus_;
        }
        if (!std::isfinite(total)) return false;
        return histogram_.firstValueAbove(total * 0.5, result);
    }

private:
    bool centreWeighted_;
    double bonus_ = 0.0;
    int centre_ = 0;
    SparseWeightHistogram histogram_;
};

}  // namespace lisselmark::reference

#endif
