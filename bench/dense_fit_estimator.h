// The regression estimator with the literal dense fit in place of the fast
// one, on the plane walk's estimator interface.
#ifndef LISSELMARK_BENCH_DENSE_FIT_ESTIMATOR_H
#define LISSELMARK_BENCH_DENSE_FIT_ESTIMATOR_H

#include <cstddef>
#include <vector>

#include "dense_regression_fit.h"
#include "estimators/plane_job.h"

namespace lisselmark::bench {

// Collects one window at a time into two diameter x diameter buffers and fits it in finish().
// beginPlane() must come first, because it sizes the buffers that add() indexes. Of the settings,
// only peak is used.
class DenseFitEstimator {
public:
    explicit DenseFitEstimator(const EstimatorSettings& settings) : peak_(settings.peak) {}

    void beginPlane(const PlaneWeights& weights, int) {
        diameter_ = weights.diameter;
        const std::size_t count = static_cast<std::size_t>(diameter_) * static_cast<std::size_t>(diameter_);
        values_.assign(count, 0.0);
        weights_.assign(count, 0.0);
    }
    void beginSample(const WindowGeometry& geometry, int) { geometry_ = geometry; }
    // Slots are row-major over the full window, not the valid block: with diameter 5, i = 1 and j
    // = 2 land in slot 7.
    void add(int i, int j, int n, double w) {
        const std::size_t at =
            static_cast<std::size_t>(i) * static_cast<std::size_t>(diameter_) + static_cast<std::size_t>(j);
        values_[at] = static_cast<double>(n);
        weights_[at] = w;
    }
    // Returns true for every sample. The centre is passed as diameter_ / 2, which is 2 for
    // diameter 5.
    bool finish(double, int& result) const {
        result =
            reference::denseRegressionFit(values_.data(), weights_.data(), geometry_.validCols, geometry_.validRows,
                                          geometry_.firstCol, geometry_.firstRow, diameter_ / 2, diameter_, peak_);
        return true;
    }

private:
    int peak_;
    int diameter_ = 0;
    WindowGeometry geometry_;
    std::vector<double> values_, weights_;
};

}  // namespace lisselmark::bench

#endif
