#ifndef LISSELMARK_ESTIMATORS_REGRESSION_ESTIMATOR_H
#define LISSELMARK_ESTIMATORS_REGRESSION_ESTIMATOR_H

#include <cstddef>
#include <cstdint>

#include "estimators/plane_job.h"
#include "regression/weighted_regression_fit.h"
#include "weights/aligned_table.h"

namespace lisselmark {

// The value at the window centre of a plane fitted to the window by weighted
// least squares. The window's source samples and weights go into two
// diameter x diameter buffers by window position; the fit reads the valid
// block of both.
class RegressionEstimator {
public:
    explicit RegressionEstimator(const EstimatorSettings& settings) : peak_(settings.peak) {}

    RegressionEstimator(const RegressionEstimator&) = delete;
    RegressionEstimator& operator=(const RegressionEstimator&) = delete;
    ~RegressionEstimator() { releaseBuffers(); }

    // Each plane gets buffers of its own diameter, values first; they serve
    // every output sample of the plane.
    void beginPlane(const PlaneWeights& weights, int peak) {
        releaseBuffers();
        diameter_ = weights.diameter;
        peak_ = peak;
        const std::size_t count = static_cast<std::size_t>(diameter_) * static_cast<std::size_t>(diameter_);
        values_ = allocateAlignedTable(count);
        weights_ = allocateAlignedTable(count);
    }

    // The buffers are not cleared: add() writes every element of the valid
    // block, and the fit reads nothing else.
    void beginSample(const WindowGeometry& geometry, int) { geometry_ = geometry; }

    void add(int i, int j, int n, double w) {
        const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(diameter_) +
                               static_cast<std::size_t>(j);
        values_[at] = static_cast<double>(n);
        weights_[at] = w;
    }

    // The fit's result is already rounded and within 0..peak.
    bool finish(double, int& result) const {
        result = weightedRegressionFit(values_.get(), weights_.get(), geometry_.validCols, geometry_.validRows,
                                       geometry_.firstCol, geometry_.firstRow, diameter_ / 2, diameter_,
                                       peak_);
        return true;
    }

private:
    void releaseBuffers() {
        values_.reset();
        weights_.reset();
    }

    int32_t peak_;
    int32_t diameter_ = 0;
    WindowGeometry geometry_;
    AlignedTable values_;
    AlignedTable weights_;
};

}  // namespace lisselmark

#endif
