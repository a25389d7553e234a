#ifndef LISSELMARK_ESTIMATORS_FIT_REGRESSION_ESTIMATOR_H
#define LISSELMARK_ESTIMATORS_FIT_REGRESSION_ESTIMATOR_H

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "weights/float_samples.h"
#include "estimators/plane_job.h"
#include "estimators/fit/batched_fit.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/plane_at_centre.h"
#include "estimators/fit/normal_equation_sums.h"

namespace lisselmark {

// The value at the window centre of a plane fitted to the window by weighted
// least squares.
//
// The normal equations are summed as the walk hands over the samples, and
// the fits wait in a batch whose decompositions run side by side (see
// fitBatch) before the results are stored: the walk's deferred store.
//
// This gives what weightedRegressionFit gives on the window's two buffers,
// bit for bit. That fit sums the valid block row by row, each row from the
// left, with NormalEquationSums::add(block row, block column, weight,
// value). The walk visits exactly the clipped window, which is that block,
// in that order; i - firstRow and j - firstCol are the block row and column;
// n converted to double is the value the buffer would hold, and w the weight.
// So the same operations meet the same operands in the same order. fitBatch
// then gives what the fit's own decomposition, solve and evaluation give.
class RegressionEstimator {
public:
    static constexpr bool kDeferredStore = true;

    explicit RegressionEstimator(const EstimatorSettings& settings)
        : peak_(settings.peak), kernels_(settings.fit ? *settings.fit : fitKernelsFor(IsaLevel::Scalar)),
          requests_(kBatch), outputs_(kBatch), fitted_(kBatch) {}

    RegressionEstimator(const RegressionEstimator&) = delete;
    RegressionEstimator& operator=(const RegressionEstimator&) = delete;

    void beginPlane(const PlaneWeights& weights, int peak) {
        radius_ = weights.diameter / 2;
        peak_ = peak;
    }

    template <class Value>
    void beginSample(const WindowGeometry& geometry, Value) {
        sums_ = NormalEquationSums();
        firstRow_ = geometry.firstRow;
        firstCol_ = geometry.firstCol;
    }

    template <class Value>
    void add(int i, int j, Value n, double w) {
        sums_.add(static_cast<double>(i - firstRow_), static_cast<double>(j - firstCol_), w, static_cast<double>(n));
    }

    template <class Sample>
    void finishDeferred(double, Sample* out, Sample source) {
        deferFit(sums_.equations(), firstRow_, firstCol_, out, source);
    }

    // Queues the fit of a window summed elsewhere (as add() sums it) whose
    // valid block starts at window row `firstRow` and column `firstCol`; its
    // result goes to `out` at the next flush. beginPlane must have run.
    template <class Sample>
    void deferFit(const NormalEquations& equations, int firstRow, int firstCol, Sample* out, Sample source) {
        requests_[pending_] =
            FitRequest{equations, static_cast<double>(radius_ - firstRow), static_cast<double>(radius_ - firstCol)};
        if constexpr (kFloatSample<Sample>) {
            outputs_[pending_] = FloatOutput{out, source};
        } else {
            outputs_[pending_] = out;
        }
        if (++pending_ == kBatch) flush();
    }

    // Fits the batch and stores each result: on integer planes rounded and
    // limited to 0..peak, on float planes rounded once to float, or the
    // source sample where that is not finite.
    void flush() {
        kernels_.fitValues(requests_.data(), pending_, fitted_.data());
        for (int n = 0; n < pending_; ++n) {
            const double fitted = fitted_[n];
            std::visit(
                [this, fitted](auto out) {
                    if constexpr (std::is_same_v<decltype(out), FloatOutput>) {
                        if (!roundToFiniteFloat(fitted, *out.destination)) *out.destination = out.source;
                    } else {
                        using Sample = std::remove_pointer_t<decltype(out)>;
                        *out = static_cast<Sample>(roundFittedValue(fitted, peak_));
                    }
                },
                outputs_[n]);
        }
        pending_ = 0;
    }

private:
    static constexpr int kBatch = 256;

    int32_t peak_;
    const FitKernels& kernels_;
    int radius_ = 0;
    int firstRow_ = 0;
    int firstCol_ = 0;
    NormalEquationSums sums_;
    int pending_ = 0;
    std::vector<FitRequest> requests_;
    struct FloatOutput {
        float* destination;
        float source;
    };
    std::vector<std::variant<std::uint8_t*, std::uint16_t*, FloatOutput>> outputs_;
    std::vector<double> fitted_;
};

}  // namespace lisselmark

#endif
