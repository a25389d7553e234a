// The regression estimator's sums, several outputs at a time.
//
// One output's sums form chains of dependent additions as long as its
// window; with kLanes neighbouring outputs in the lanes of a level's vectors
// the chains run side by side, ten vector sums for the group where one
// output alone needs ten pair sums. Each output still adds its own samples
// in block order. Outputs near the left and right edges go one at a time.

#include "estimators/regression_plane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/median_kernels.h"
#include "estimators/median_weight_group.h"
#include "estimators/plane_walk.h"
#include "regression/fit_kernels.h"
#include "regression/normal_equation_sums.h"

namespace lisselmark {

namespace {

template <class Sample, bool D2>
class RegressionRows {
    using WeightKernel = MedianKernels::Kernel<Sample>;
    static_assert(kLanes == kMedianGroup && kLanes == kSumGroup, "the kernels work on one lane group");

public:
    RegressionRows(const PlaneJob<Sample>& job, RegressionEstimator& estimator, const FitKernels& fit,
                   const MedianKernels& median)
        : job_(job), estimator_(estimator), d_(job.weights.diameter), r_(d_ / 2), sumLanes_(fit.sumLanes),
          interiorKernel_(weightKernel(median, D2 ? MedianIndexForm::Mirrored : MedianIndexForm::Plain)),
          borderKernel_(weightKernel(median, D2 ? MedianIndexForm::Doubled : MedianIndexForm::Plain)),
          weights_(static_cast<std::size_t>(d_) * d_ * kLanes + std::max(kMedianPadding, kSumPadding)),
          valueStride_(d_ + kLanes - 1), values_(static_cast<std::size_t>(valueStride_) * d_ + kSumPadding) {}

    // Whether the level has the kernels this routine needs.
    static bool runs(const FitKernels* fit, const MedianKernels* median) {
        return fit && fit->sumLanes && median && weightKernel(*median, MedianIndexForm::Plain);
    }

    void run() {
        estimator_.beginPlane(job_.weights, job_.peak);
        walkLaneGroups(job_.source.width, job_.source.height, r_, *this);
    }

    // The lane walk's calls.
    void beginRow(const RowSpan&) {}
    void endRow(const RowSpan&) { estimator_.flush(); }

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        const int y = span.y;
        const int peak = job_.peak;
        int centres[Lanes];
        for (int l = 0; l < Lanes; ++l) centres[l] = readSample(job_.reference.row(y)[x + l], peak);
        double weightSums[Lanes];
        NormalEquations equations[Lanes];
        int firstCol = 0;
        if constexpr (Lanes == kLanes) {
            // No window column leaves the plane, so every lane has the whole
            // row width of the window.
            int lowest[kLanes], highest[kLanes];  // the medians'; unused here
            (Interior ? interiorKernel_ : borderKernel_)(medianWeightGroup(job_, x, span, centres, Interior),
                                                         weights_.data(), weightSums, lowest, highest);
            for (int k = 0; k < span.rows; ++k) {
                const Sample* row = job_.source.row(span.firstY + k) + (x - r_);
                double* values = values_.data() + static_cast<std::ptrdiff_t>(k) * valueStride_;
                for (int c = 0; c < valueStride_; ++c) values[c] = static_cast<double>(readSample(row[c], peak));
            }
            LaneSumGroup group;
            group.weights = weights_.data() + static_cast<std::ptrdiff_t>(span.firstRow) * d_ * kLanes;
            group.values = values_.data();
            group.valueStride = valueStride_;
            group.rows = span.rows;
            group.columns = d_;
            sumLanes_(group, equations);
        } else {
            windowWeights<Sample, D2, Interior, 1>(job_, x, y, centres, weights_.data(), weightSums);
            const int x0 = std::max(0, x - r_);
            const int columns = std::min(job_.source.width - 1, x + r_) - x0 + 1;
            firstCol = x0 - (x - r_);
            NormalEquationSums sums;
            for (int k = 0; k < span.rows; ++k) {
                const Sample* row = job_.source.row(span.firstY + k) + x0;
                const double* w = weights_.data() + static_cast<std::ptrdiff_t>(span.firstRow + k) * d_ + firstCol;
                for (int c = 0; c < columns; ++c)
                    sums.add(static_cast<double>(k), static_cast<double>(c), w[c],
                             static_cast<double>(readSample(row[c], peak)));
            }
            equations[0] = sums.equations();
        }
        for (int l = 0; l < Lanes; ++l) {
            Sample* out = &job_.destination.row(y)[x + l];
            const Sample source = job_.source.row(y)[x + l];
            if (weightSums[l] >= kWeightSumFloor)
                estimator_.deferFit(equations[l], span.firstRow, firstCol, out, source);
            else
                *out = source;
        }
    }

private:
    static WeightKernel weightKernel(const MedianKernels& kernels, MedianIndexForm form) {
        if constexpr (std::is_same_v<Sample, std::uint8_t>)
            return kernels.weights8[static_cast<int>(form)];
        else
            return kernels.weights16[static_cast<int>(form)];
    }

    const PlaneJob<Sample>& job_;
    RegressionEstimator& estimator_;
    const int d_;
    const int r_;
    void (*const sumLanes_)(const LaneSumGroup&, NormalEquations*);
    const WeightKernel interiorKernel_;
    const WeightKernel borderKernel_;
    std::vector<double> weights_;  // lane l of window position p at p * kLanes + l
    const int valueStride_;        // the lanes' windows' columns together
    std::vector<double> values_;   // the windows' samples as doubles, row by row
};

}  // namespace

template <class Sample, bool D2>
void RegressionPlanes::filterPlane(const PlaneJob<Sample>& job) {
    if (RegressionRows<Sample, D2>::runs(fit_, median_))
        RegressionRows<Sample, D2>(job, estimator_, *fit_, *median_).run();
    else
        walkPlane<Sample, D2>(job, estimator_);
}

template void RegressionPlanes::filterPlane<std::uint8_t, false>(const PlaneJob<std::uint8_t>&);
template void RegressionPlanes::filterPlane<std::uint8_t, true>(const PlaneJob<std::uint8_t>&);
template void RegressionPlanes::filterPlane<std::uint16_t, false>(const PlaneJob<std::uint16_t>&);
template void RegressionPlanes::filterPlane<std::uint16_t, true>(const PlaneJob<std::uint16_t>&);

}  // namespace lisselmark
