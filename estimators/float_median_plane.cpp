// The weighted medians of float planes, four neighbouring outputs at a time.
//
// The same steps as the integer plane routine: the weights of up to kLanes
// outputs of a row are formed side by side (each lane its own chain of
// additions in visiting order), the values of the lanes' windows and centres
// are ranked, and each lane pools its weights by rank in a histogram of its
// own, searched from the lowest rank. Ranks order the values as the values
// order, with -0 and +0 one value. A sample the walk leaves out (not finite,
// or with d2 a partner that is not) weighs +0.0 in every lane, which leaves
// the sums unchanged and can never be chosen, since a search stops at the
// first bin that takes the running sum past half. The result is the first
// handed-over sample of the chosen value in visiting order (the centre where
// none holds it), as FloatMedianEstimator gives.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "estimators/float_samples.h"
#include "estimators/lane_walk.h"
#include "estimators/median_kernels.h"
#include "estimators/median_plane.h"
#include "estimators/median_weight_group.h"

namespace lisselmark {

namespace {

template <bool D2>
class FloatMedianRows {
public:
    FloatMedianRows(const PlaneJob<float>& job, bool centreWeighted, const MedianKernels* kernels)
        : job_(job), d_(job.weights.diameter), r_(d_ / 2), centreWeighted_(centreWeighted),
          bonus_(centreWeighted ? centreBonus(job.weights) : 0.0), diff_(job.weights.diffCentre),
          halfRange_(D2 ? 2 * job.peak : job.peak),
          interiorKernel_(kernelFor(kernels, D2 ? MedianIndexForm::Mirrored : MedianIndexForm::Plain)),
          borderKernel_(kernelFor(kernels, D2 ? MedianIndexForm::Doubled : MedianIndexForm::Plain)),
          countSmallerKeys_(kernels ? kernels->countSmallerKeys : nullptr),
          unionWidth_(d_ + kLanes - 1), cells_(unionWidth_ * d_),
          weights_(static_cast<std::size_t>(d_) * d_ * kLanes + kMedianPadding, 0.0), keys_(cells_ + kLanes + kMedianCountPadding),
          values_(cells_ + kLanes), ranks_(cells_ + kLanes + kMedianCountPadding), valueAt_(cells_ + kLanes), order_(cells_ + kLanes),
          bins_(static_cast<std::size_t>(cells_ + kLanes) * kLanes, 0.0) {}

    void run() { walkLaneGroups(job_.source.width, job_.source.height, r_, *this); }

    void beginRow(const RowSpan&) {}
    void endRow(const RowSpan&) {}

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        const PlaneView<float>& src = job_.source;
        const int y = span.y;
        const int x0 = std::max(0, x - r_), x1 = std::min(src.width - 1, x + r_);
        const int width = x1 - x0 + Lanes;  // columns of all lanes' windows
        float centres[Lanes];
        bool active[Lanes];
        double sums[Lanes];
        for (int l = 0; l < Lanes; ++l) centres[l] = job_.reference.row(y)[x + l];
        const WeightKernel kernel = Interior ? interiorKernel_ : borderKernel_;
        if (Lanes == kMedianGroup && kernel)
            kernel(medianWeightGroup(job_, x, span, centres, Interior), weights_.data(), sums, nullptr, nullptr);
        else
            windowWeights<Interior, Lanes>(x, span, centres, sums);
        for (int k = 0; k < span.rows; ++k) {
            const float* row = src.row(span.firstY + k) + x0;
            for (int c = 0; c < width; ++c) {
                keys_[k * width + c] = orderedFloatBits(row[c]);
                values_[k * width + c] = row[c];
            }
        }
        const int count = span.rows * width;
        for (int l = 0; l < Lanes; ++l) {
            keys_[count + l] = orderedFloatBits(centres[l]);
            values_[count + l] = centres[l];
        }
        rank(count + Lanes);

        double halves[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            double total = sums[l];
            if (centreWeighted_) total = total + bonus_;
            active[l] = std::isfinite(centres[l]) && sums[l] >= kWeightSumFloor && std::isfinite(total);
            halves[l] = total * 0.5;
        }
        for (int l = 0; l < Lanes; ++l) {
            float& out = job_.destination.row(y)[x + l];
            out = src.row(y)[x + l];
            if (!active[l]) continue;
            double* bins = bins_.data() + static_cast<std::ptrdiff_t>(l) * (cells_ + kLanes);
            const std::uint32_t centreRank = ranks_[count + l];
            std::uint32_t lowest = centreRank, highest = centreRank;
            for (int k = 0; k < span.rows; ++k) {
                const double* rowWeights =
                    weights_.data() + static_cast<std::ptrdiff_t>((span.firstRow + k) * d_ + x0 - x + r_) * Lanes + l;
                for (int cc = 0; cc <= x1 - x0; ++cc) {
                    const std::uint32_t bin = ranks_[k * width + cc + l];
                    bins[bin] = bins[bin] + rowWeights[static_cast<std::ptrdiff_t>(cc) * Lanes];
                    lowest = std::min(lowest, bin);
                    highest = std::max(highest, bin);
                }
            }
            if (centreWeighted_) bins[centreRank] = bins[centreRank] + bonus_;
            double running = 0.0;
            std::uint32_t chosen = highest + 1;
            for (std::uint32_t b = lowest; b <= highest; ++b) {
                running = running + bins[b];
                if (running > halves[l]) {
                    chosen = b;
                    break;
                }
            }
            std::fill(bins + lowest, bins + highest + 1, 0.0);
            if (chosen > highest) continue;
            out = valueAt_[chosen];
            if (out != 0.0f) continue;
            // Of -0 and +0, the first handed-over one, else the centre.
            out = centres[l];
            for (int k = 0; k < span.rows; ++k)
                for (int cc = 0; cc <= x1 - x0; ++cc) {
                    const int a = k * width + cc + l;
                    if (ranks_[a] == chosen && handedZero<Interior>(x, span, k, x0 + cc, l)) {
                        out = values_[a];
                        goto chosenFound;
                    }
                }
        chosenFound:;
        }
    }

private:
    using WeightKernel = MedianKernels::Kernel<float>;

    static WeightKernel kernelFor(const MedianKernels* kernels, MedianIndexForm form) {
        return kernels ? kernels->weightsFloat[static_cast<int>(form)] : nullptr;
    }

    // The weights of outputs x to x + Lanes - 1 as the kernels form them
    // (lane l of window position p at weights_[p * Lanes + l]), and each
    // output's weight sum, each lane its own chain of additions in visiting
    // order. A sample left out weighs +0.0, which leaves a sum unchanged.
    template <bool Interior, int Lanes>
    void windowWeights(int x, const RowSpan& span, const float* centres, double* sums) {
        const PlaneView<float>& src = job_.source;
        const int y = span.y;
        const int x0 = std::max(0, x - r_), x1 = std::min(src.width - 1, x + r_);
        bool centreFinite[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            centreFinite[l] = std::isfinite(centres[l]);
            sums[l] = 0.0;
        }
        for (int k = 0; k < span.rows; ++k) {
            const int yy = span.firstY + k;
            const int i = span.firstRow + k;
            const float* row = src.row(yy);
            const float* mirrorRow = src.row(Interior ? 2 * y - yy : yy);
            const double* spatialRow = job_.weights.spatial + static_cast<std::ptrdiff_t>(i) * d_;
            for (int xx = x0; xx <= x1; ++xx) {
                const int j = xx - x + r_;
                double* out = weights_.data() + static_cast<std::ptrdiff_t>(i * d_ + j) * Lanes;
                for (int l = 0; l < Lanes; ++l) {
                    const float n = row[xx + l];
                    const double centre = centres[l];
                    bool handed = centreFinite[l] && std::isfinite(n);
                    double delta;
                    if constexpr (!D2) {
                        delta = centre - static_cast<double>(n);
                    } else if constexpr (Interior) {
                        const double m = mirrorRow[2 * x - xx + l];
                        handed = handed && std::isfinite(m);
                        delta = (2.0 * centre - static_cast<double>(n)) - m;
                    } else {
                        delta = 2.0 * (centre - static_cast<double>(n));
                    }
                    delta = handed ? delta : 0.0;
                    const double w = handed ? spatialRow[j] * diff_[floatTableDistance(delta, halfRange_)] : 0.0;
                    out[l] = w;
                    sums[l] = sums[l] + w;
                }
            }
        }
    }

    // Whether the walk hands lane l's window sample at row k of the span,
    // plane column xx, to an active lane (whose centre is finite), given
    // that the sample is a zero: unless its mirrored partner is not finite.
    template <bool Interior>
    bool handedZero(int x, const RowSpan& span, int k, int xx, int l) const {
        if constexpr (D2 && Interior)
            return std::isfinite(job_.source.row(2 * span.y - (span.firstY + k))[2 * x - xx + l]);
        else
            return true;
    }

    // Ranks keys_[0 .. count - 1] into ranks_ (equal keys share a rank, the
    // ranks rise with the keys but may skip); returns one past the highest.
    // A window's few keys are ranked by counting the smaller ones, without
    // branches (in a level's vectors where it has the kernel); more are
    // sorted.
    int rank(int count) {
        if (count <= (countSmallerKeys_ ? kKernelCountedAtMost : kCountedAtMost)) {
            if (countSmallerKeys_) {
                countSmallerKeys_(keys_.data(), count, ranks_.data());
            } else {
                for (int a = 0; a < count; ++a) {
                    const std::uint32_t key = keys_[a];
                    std::uint32_t smaller = 0;
                    for (int b = 0; b < count; ++b) smaller += keys_[b] < key;
                    ranks_[a] = smaller;
                }
            }
            std::uint32_t highest = 0;
            for (int a = 0; a < count; ++a) {
                highest = std::max(highest, ranks_[a]);
                valueAt_[ranks_[a]] = values_[a];
            }
            return static_cast<int>(highest) + 1;
        }
        for (int a = 0; a < count; ++a)
            order_[a] = (static_cast<std::uint64_t>(keys_[a]) << 32) | static_cast<std::uint64_t>(a);
        std::sort(order_.begin(), order_.begin() + count);
        std::uint32_t next = 0;
        for (int a = 0; a < count; ++a) {
            if (a > 0 && (order_[a] >> 32) != (order_[a - 1] >> 32)) ++next;
            ranks_[static_cast<std::uint32_t>(order_[a])] = next;
            valueAt_[next] = values_[static_cast<std::uint32_t>(order_[a])];
        }
        return static_cast<int>(next) + 1;
    }

    static constexpr int kCountedAtMost = 128;
    static constexpr int kKernelCountedAtMost = 512;  // with a level's kernel, which counts faster

    const PlaneJob<float>& job_;
    const int d_;
    const int r_;
    const bool centreWeighted_;
    const double bonus_;
    const double* const diff_;
    const int halfRange_;
    const WeightKernel interiorKernel_;  // null: the weights are formed here
    const WeightKernel borderKernel_;
    decltype(MedianKernels::countSmallerKeys) const countSmallerKeys_;  // null: counted here
    const int unionWidth_;
    const int cells_;
    std::vector<double> weights_;      // lane l of window position p at p * kLanes + l, and a kernel's padding
    std::vector<std::uint32_t> keys_;  // the union's ordered values, then the centres'
    std::vector<float> values_;        // the samples of keys_
    std::vector<std::uint32_t> ranks_;
    std::vector<float> valueAt_;  // a sample of each rank (of zeros, either)
    std::vector<std::uint64_t> order_;
    std::vector<double> bins_;
};

}  // namespace

template <>
void MedianPlanes::filterPlane<float, false>(const PlaneJob<float>& job) const {
    FloatMedianRows<false>(job, centreWeighted_, kernels_).run();
}
template <>
void MedianPlanes::filterPlane<float, true>(const PlaneJob<float>& job) const {
    FloatMedianRows<true>(job, centreWeighted_, kernels_).run();
}

}  // namespace lisselmark
