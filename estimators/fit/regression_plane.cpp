// The regression estimator's sums, several outputs at a time.
//
// One output's sums form chains of dependent additions as long as its
// window; with kOutputGroup neighbouring outputs in the lanes of a level's vectors
// the chains run side by side, ten vector sums for the group where one
// output alone needs ten pair sums. Each output still adds its own samples
// in block order. Outputs near the left and right edges go one at a time.

#include "estimators/fit/regression_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "weights/float_samples.h"
#include "estimators/lane_walk.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_weight_group.h"
#include "estimators/plane_walk.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/normal_equation_sums.h"

namespace lisselmark {

namespace {

template <class Sample, bool D2>
class RegressionRows {
    static constexpr bool kFloat = kFloatSample<Sample>;
    using WeightKernel = std::conditional_t<kFloat, FloatLaneSumKernel, MedianKernels::Kernel<Sample>>;
    using Value = SampleValue<Sample>;
    static_assert(kOutputGroup == kMedianGroup && kOutputGroup == kSumGroup, "the kernels work on one lane group");

public:
    RegressionRows(const PlaneJob<Sample>& job, RegressionEstimator& estimator, const FitKernels& fit,
                   const MedianKernels& median)
        : job_(job), estimator_(estimator), d_(job.weights.diameter), r_(d_ / 2),
          halfRange_(D2 ? 2 * job.peak : job.peak), sumLanes_(fit.sumLanes),
          interiorKernel_(weightKernel(fit, median, D2 ? IndexForm::Mirrored : IndexForm::Plain)),
          borderKernel_(weightKernel(fit, median, D2 ? IndexForm::Doubled : IndexForm::Plain)),
          wideInteriorKernel_(fit.sumFloatLanesWide[static_cast<int>(D2 ? IndexForm::Mirrored
                                                                        : IndexForm::Plain)]),
          wideBorderKernel_(fit.sumFloatLanesWide[static_cast<int>(D2 ? IndexForm::Doubled
                                                                      : IndexForm::Plain)]),
          sumsWide_(fit.sumsWideFloatGroups),
          weights_(kFloat ? 0 : static_cast<std::size_t>(d_) * d_ * kOutputGroup + std::max(median.weightPadding, kSumPadding)),
          valueStride_(d_ + kOutputGroup - 1),
          values_(kFloat ? 0 : static_cast<std::size_t>(valueStride_) * d_ + kSumPadding) {}

    // Whether the level sums this plane's windows here (float planes
    // always; integer ones where the level sums them in lanes).
    static bool runs(const FitKernels& fit) { return kFloat || fit.sumsIntegerLanes; }

    void run() {
        estimator_.beginPlane(job_.weights, job_.peak);
        if constexpr (kFloat) {
            // The source rows that are not finite throughout, counted from
            // the top: most windows need no masks for such samples.
            nonFiniteRowsBefore_.assign(static_cast<std::size_t>(job_.source.height) + 1, 0);
            for (int y = 0; y < job_.source.height; ++y)
                nonFiniteRowsBefore_[y + 1] =
                    nonFiniteRowsBefore_[y] + !allFinite(job_.source.row(y), job_.source.width);
        }
        walkLaneGroups(job_.source.width, job_.source.height, r_, *this);
    }

    // The lane walk's calls.
    void beginRow(const RowSpan&) {}
    void endRow(const RowSpan&) { estimator_.flush(); }

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        const int y = span.y;
        Value centres[Lanes];
        for (int l = 0; l < Lanes; ++l) centres[l] = readSample(job_.reference.row(y)[x + l], job_.peak);
        NormalEquations equations[Lanes];
        int firstCol = 0;
        if constexpr (Lanes == kOutputGroup) {
            // No window column leaves the plane, so every lane has the whole
            // row width of the window.
            laneEquations<Interior>(x, span, centres, equations);
        } else {
            const int x0 = std::max(0, x - r_);
            firstCol = x0 - (x - r_);
            equations[0] = singleEquations<Interior>(x, span, centres[0]);
        }
        for (int l = 0; l < Lanes; ++l) {
            Sample* out = &job_.destination.row(y)[x + l];
            const Sample source = job_.source.row(y)[x + l];
            bool fitted = equations[l].a[0][0] >= kWeightSumFloor;  // the weight sum
            if constexpr (kFloat) fitted = fitted && std::isfinite(centres[l]);
            if (fitted)
                estimator_.deferFit(equations[l], span.firstRow, firstCol, out, source);
            else
                *out = source;
        }
    }

private:
    // The normal equations of kOutputGroup outputs whose window columns all lie in
    // the plane.
    template <bool Interior>
    void laneEquations(int x, const RowSpan& span, const Value (&centres)[kOutputGroup], NormalEquations* equations) {
        const WeightKernel kernel = Interior ? interiorKernel_ : borderKernel_;
        if constexpr (kFloat) {
            (void)centres;
            if (aheadX_ == x && aheadY_ == span.y) {  // summed with the group before
                std::copy(ahead_, ahead_ + kOutputGroup, equations);
                aheadX_ = -1;
                return;
            }
            // Where the next group lies in the middle stretch too and the
            // level has a kernel for both, both are summed at once.
            const FloatLaneSumKernel wideKernel = Interior ? wideInteriorKernel_ : wideBorderKernel_;
            const bool wide = sumsWide_ && x + kFloatSumGroupWide <= job_.source.width - r_;
            const int outputs = wide ? kFloatSumGroupWide : kOutputGroup;
            FloatLaneSumGroup g;
            g.window = job_.source.row(span.firstY) + (x - r_);
            g.mirror = Interior && D2 ? job_.source.row(2 * span.y - span.firstY) + (x + r_) : nullptr;
            g.stride = job_.source.stride;
            g.firstRow = span.firstRow;
            g.rows = span.rows;
            g.diameter = d_;
            g.spatial = job_.weights.spatial;
            g.diffCentre = job_.weights.diffCentre;
            g.halfRange = halfRange_;
            const float* centreRow = job_.reference.row(span.y) + x;
            for (int l = 0; l < outputs; ++l) g.centres[l] = centreRow[l];
            g.allFinite = finiteRows(span) && allFinite(g.centres, outputs);
            if (wide) {
                NormalEquations both[kFloatSumGroupWide];
                wideKernel(g, both);
                std::copy(both, both + kOutputGroup, equations);
                std::copy(both + kOutputGroup, both + 2 * kOutputGroup, ahead_);
                aheadX_ = x + kOutputGroup;
                aheadY_ = span.y;
            } else {
                kernel(g, equations);
            }
        } else {
            double weightSums[kOutputGroup];
            int lowest[kOutputGroup], highest[kOutputGroup];  // the medians'; unused here
            kernel(medianWeightGroup(job_, x, span, centres, Interior), weights_.data(), weightSums, lowest, highest);
            const int peak = job_.peak;
            for (int k = 0; k < span.rows; ++k) {
                const Sample* row = job_.source.row(span.firstY + k) + (x - r_);
                double* values = values_.data() + static_cast<std::ptrdiff_t>(k) * valueStride_;
                for (int c = 0; c < valueStride_; ++c) values[c] = static_cast<double>(readSample(row[c], peak));
            }
            LaneSumGroup group;
            group.weights = weights_.data() + static_cast<std::ptrdiff_t>(span.firstRow) * d_ * kOutputGroup;
            group.values = values_.data();
            group.valueStride = valueStride_;
            group.rows = span.rows;
            group.columns = d_;
            sumLanes_(group, equations);
        }
    }

    // The normal equations of one output, its samples added in block order
    // as the walk adds them.
    template <bool Interior>
    NormalEquations singleEquations(int x, const RowSpan& span, Value centre) {
        NormalEquationSums sums;
        if constexpr (kFloat) {
            if (!std::isfinite(centre)) return sums.equations();
            if (finiteRows(span))
                sumFloatWindow<Interior, true>(x, span, centre, sums);
            else
                sumFloatWindow<Interior, false>(x, span, centre, sums);
        } else {
            const int x0 = std::max(0, x - r_);
            const int columns = std::min(job_.source.width - 1, x + r_) - x0 + 1;
            const int firstCol = x0 - (x - r_);
            double weightSums[1];
            Value centres[1] = {centre};
            windowWeights<Sample, D2, Interior, 1>(job_, x, span.y, centres, weights_.data(), weightSums);
            const int peak = job_.peak;
            for (int k = 0; k < span.rows; ++k) {
                const Sample* row = job_.source.row(span.firstY + k) + x0;
                const double* w = weights_.data() + static_cast<std::ptrdiff_t>(span.firstRow + k) * d_ + firstCol;
                for (int col = 0; col < columns; ++col)
                    sums.add(static_cast<double>(k), static_cast<double>(col), w[col],
                             static_cast<double>(readSample(row[col], peak)));
            }
        }
        return sums.equations();
    }

    // The float walk's sums of one window (its centre finite); `KnownFinite`:
    // every sample of its rows is.
    template <bool Interior, bool KnownFinite>
    void sumFloatWindow(int x, const RowSpan& span, double c, NormalEquationSums& sums) const {
        const int x0 = std::max(0, x - r_);
        const int columns = std::min(job_.source.width - 1, x + r_) - x0 + 1;
        const int firstCol = x0 - (x - r_);
        for (int k = 0; k < span.rows; ++k) {
            const int yy = span.firstY + k;
            const float* row = job_.source.row(yy) + x0;
            const float* mirrorRow = job_.source.row(Interior ? 2 * span.y - yy : yy);
            const double* spatialRow =
                job_.weights.spatial + static_cast<std::ptrdiff_t>(span.firstRow + k) * d_ + firstCol;
            for (int col = 0; col < columns; ++col) {
                double delta;
                if (!floatDifference<D2, Interior, KnownFinite>(
                        c, row[col], [&] { return mirrorRow[2 * x - (x0 + col)]; }, delta))
                    continue;
                const double w = spatialRow[col] * job_.weights.diffCentre[floatTableDistance(delta, halfRange_)];
                sums.add(static_cast<double>(k), static_cast<double>(col), w, static_cast<double>(row[col]));
            }
        }
    }

    // Float planes: whether every sample of the span's rows is finite.
    bool finiteRows(const RowSpan& span) const {
        return nonFiniteRowsBefore_[span.firstY + span.rows] == nonFiniteRowsBefore_[span.firstY];
    }

    static WeightKernel weightKernel(const FitKernels& fit, const MedianKernels& median, IndexForm form) {
        if constexpr (kFloat) {
            (void)median;
            return fit.sumFloatLanes[static_cast<int>(form)];
        } else if constexpr (std::is_same_v<Sample, std::uint8_t>) {
            return median.weights8[static_cast<int>(form)];
        } else {
            return median.weights16[static_cast<int>(form)];
        }
    }

    const PlaneJob<Sample>& job_;
    RegressionEstimator& estimator_;
    const int d_;
    const int r_;
    const int halfRange_;  // the intensity table's entries on either side of its centre
    void (*const sumLanes_)(const LaneSumGroup&, NormalEquations*);
    const WeightKernel interiorKernel_;
    const WeightKernel borderKernel_;
    const FloatLaneSumKernel wideInteriorKernel_;  // float planes: two groups at once
    const FloatLaneSumKernel wideBorderKernel_;
    const bool sumsWide_;  // whether the level sums two float groups at once
    // Integer planes:
    std::vector<double> weights_;  // lane l of window position p at p * kOutputGroup + l
    const int valueStride_;        // the lanes' windows' columns together
    std::vector<double> values_;   // the windows' samples as doubles, row by row
    // Float planes:
    std::vector<int> nonFiniteRowsBefore_;  // source rows above y with a sample not finite
    NormalEquations ahead_[kOutputGroup];         // the group at (aheadX_, aheadY_), summed with the one before
    int aheadX_ = -1;
    int aheadY_ = -1;
};

}  // namespace

template <class Sample, bool D2>
void RegressionPlanes::filterPlane(const PlaneJob<Sample>& job) {
    if (RegressionRows<Sample, D2>::runs(fit_))
        RegressionRows<Sample, D2>(job, estimator_, fit_, median_).run();
    else
        walkPlane<Sample, D2>(job, estimator_);
}

template void RegressionPlanes::filterPlane<std::uint8_t, false>(const PlaneJob<std::uint8_t>&);
template void RegressionPlanes::filterPlane<std::uint8_t, true>(const PlaneJob<std::uint8_t>&);
template void RegressionPlanes::filterPlane<std::uint16_t, false>(const PlaneJob<std::uint16_t>&);
template void RegressionPlanes::filterPlane<std::uint16_t, true>(const PlaneJob<std::uint16_t>&);
template void RegressionPlanes::filterPlane<float, false>(const PlaneJob<float>&);
template void RegressionPlanes::filterPlane<float, true>(const PlaneJob<float>&);

}  // namespace lisselmark
