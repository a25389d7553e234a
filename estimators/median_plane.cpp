// The weighted medians of a plane, a few neighbouring outputs at a time.
//
// The weights of up to kLanes neighbouring outputs of a row are formed side
// by side (one output per lane, each lane its own chain of additions in
// visiting order). Each lane then pools its weights by value in a histogram
// of its own, filled in visiting order, and the lanes' searches run in step
// so that their chains of additions overlap. 8-bit samples are their own
// bins. Deeper samples first have the distinct values of the lanes' windows
// (and their centres) ranked, and the ranks serve as bins: the same pools in
// the same order, with the values between them, which no window sample
// holds, left out. An empty bin adds +0.0 to a running sum of non-negative
// weights, which leaves it unchanged, so the search gives what a histogram
// of every value, searched from value 0, gives.

#include "estimators/median_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/median_kernels.h"
#include "estimators/median_weight_group.h"
#include "estimators/plane_walk.h"
#include "estimators/value_ranks.h"

namespace lisselmark {

namespace {

template <class Sample, bool D2>
class MedianRows {
    // 8-bit samples are their own bins; deeper ones are ranked first.
    static constexpr bool kRanked = !std::is_same_v<Sample, std::uint8_t>;

public:
    MedianRows(const PlaneJob<Sample>& job, bool centreWeighted, const MedianKernels* kernels)
        : job_(job), d_(job.weights.diameter), r_(d_ / 2), centreWeighted_(centreWeighted),
          bonus_(centreWeighted ? centreBonus(job.weights) : 0.0),
          interiorKernel_(kernelFor(kernels, D2 ? MedianIndexForm::Mirrored : MedianIndexForm::Plain)),
          borderKernel_(kernelFor(kernels, D2 ? MedianIndexForm::Doubled : MedianIndexForm::Plain)),
          search_(kernels ? kernels->search : nullptr), countSmaller_(kernels ? kernels->countSmaller : nullptr),
          countedAtMost_(countSmaller_ ? kMedianCountedAtMost : kScalarCountedAtMost),
          weights_(static_cast<std::size_t>(d_) * d_ * kLanes + kMedianPadding), unionWidth_(d_ + kLanes - 1),
          binCount_(kRanked ? unionWidth_ * d_ + kLanes : 256),
          bins_(static_cast<std::size_t>(binCount_) * 2 * kLanes, 0.0),
          ranks_(kRanked ? job.peak : 0, kRanked ? binCount_ : 0),
          counted_(kRanked ? kCountedAtMost + kCountStep : 0, 0),
          rankGrid_(kRanked ? static_cast<std::size_t>(unionWidth_) * d_ : 0) {}

    void run() { walkLaneGroups(job_.source.width, job_.source.height, r_, *this); }

    // The lane walk's calls.
    void beginRow(const RowSpan& span) { span_ = span; }
    void endRow(const RowSpan&) {}

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        const int y = span.y;
        int centres[Lanes];
        for (int l = 0; l < Lanes; ++l) centres[l] = readSample(job_.reference.row(y)[x + l], job_.peak);
        double sums[Lanes];
        const WeightKernel kernel = Interior ? interiorKernel_ : borderKernel_;
        int lowest[Lanes], highest[Lanes];
        const bool viaKernel = Lanes == kMedianGroup && kernel;
        if (viaKernel)
            kernel(medianWeightGroup(job_, x, span, centres, Interior), weights_.data(), sums, lowest, highest);
        else
            windowWeights<Sample, D2, Interior, Lanes>(job_, x, y, centres, weights_.data(), sums);
        double halves[Lanes];
        bool active[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            double total = sums[l];
            if (centreWeighted_) total = total + bonus_;
            active[l] = sums[l] >= kWeightSumFloor && std::isfinite(total);
            halves[l] = total * 0.5;
        }
        int results[Lanes];
        bool found[Lanes];
        // 8-bit samples are their own bins, so the kernel's lowest and highest are theirs.
        if (!kRanked && viaKernel)
            medians<Lanes, true>(x, centres, halves, active, lowest, highest, results, found);
        else
            medians<Lanes, false>(x, centres, halves, active, lowest, highest, results, found);
        for (int l = 0; l < Lanes; ++l) {
            Sample& out = job_.destination.row(y)[x + l];
            out = found[l] ? static_cast<Sample>(results[l]) : job_.source.row(y)[x + l];
        }
    }

private:
    using WeightKernel = MedianKernels::Kernel<Sample>;
    static_assert(kLanes == kMedianGroup, "the kernels form the weights of one lane group");

    static WeightKernel kernelFor(const MedianKernels* kernels, MedianIndexForm form) {
        if (!kernels) return nullptr;
        if constexpr (kRanked)
            return kernels->weights16[static_cast<int>(form)];
        else
            return kernels->weights8[static_cast<int>(form)];
    }

    // Ranks the values of the window columns x0 to x1 (all lanes' windows)
    // and of the centres. Bins rise with the values and equal values share
    // one; a few values are ranked by counting, for each, the smaller ones
    // (no branches), more through ValueRanks. rankGrid_ then holds the bin
    // of every window sample, row by row from column x0, centreBins the
    // centres' bins, and valueAt_ each bin's value.
    template <int Lanes>
    void rankValues(int x0, int x1, const int* centres, int* centreBins) {
        const int peak = job_.peak;
        const int width = x1 - x0 + 1;
        const int count = span_.rows * width + Lanes;
        if (count > countedAtMost_) {
            for (int k = 0; k < span_.rows; ++k) {
                const Sample* row = job_.source.row(span_.firstY + k);
                for (int xx = x0; xx <= x1; ++xx) ranks_.mark(readSample(row[xx], peak));
            }
            for (int l = 0; l < Lanes; ++l) ranks_.mark(centres[l]);
            ranks_.number();
            for (int k = 0; k < span_.rows; ++k) {
                const Sample* row = job_.source.row(span_.firstY + k);
                std::uint32_t* bins = rankGrid_.data() + static_cast<std::ptrdiff_t>(k) * unionWidth_;
                for (int xx = x0; xx <= x1; ++xx) bins[xx - x0] = ranks_.rankOf(readSample(row[xx], peak));
            }
            for (int l = 0; l < Lanes; ++l) centreBins[l] = static_cast<int>(ranks_.rankOf(centres[l]));
            return;
        }
        std::uint16_t* values = counted_.data();
        int at = 0;
        for (int k = 0; k < span_.rows; ++k) {
            const Sample* row = job_.source.row(span_.firstY + k);
            for (int xx = x0; xx <= x1; ++xx) values[at++] = static_cast<std::uint16_t>(readSample(row[xx], peak));
        }
        for (int l = 0; l < Lanes; ++l) values[at++] = static_cast<std::uint16_t>(centres[l]);
        std::uint16_t smaller[kCountedAtMost + kCountStep] = {};
        if (countSmaller_)
            countSmaller_(values, count, smaller);
        else
            countSmallerValues<kCountStep>(values, count, smaller);
        for (int k = 0; k < span_.rows; ++k) {
            std::uint32_t* bins = rankGrid_.data() + static_cast<std::ptrdiff_t>(k) * unionWidth_;
            for (int c = 0; c < width; ++c) bins[c] = smaller[k * width + c];
        }
        for (int l = 0; l < Lanes; ++l) centreBins[l] = smaller[span_.rows * width + l];
        for (int a = 0; a < count; ++a) ranks_.setValueAt(smaller[a], values[a]);
    }

    // Values ranked by counting, at most, in the scalar form and with a
    // level's kernel (which counts faster); more go through ValueRanks.
    static constexpr int kScalarCountedAtMost = 64;
    static constexpr int kCountedAtMost = std::max(kScalarCountedAtMost, kMedianCountedAtMost);
    static constexpr int kCountStep = kMedianCountStep;  // values counted side by side

    // The medians of outputs x to x + Lanes - 1, through one histogram per
    // lane, filled in visiting order and searched from its window's lowest
    // bin; the lanes' searches run in step. Only the bins from the lowest to
    // the highest (the centre's included) need clearing afterwards. Inactive
    // lanes are filled and cleared too, but not searched.
    template <int Lanes, bool KnownRange>
    void medians(int x, const int* centres, const double* halves, const bool* active, int* lowest, int* highest,
                 int* results, bool* found) {
        const int x0 = std::max(0, x - r_), x1 = std::min(job_.source.width - 1, x + r_);
        int centreBins[Lanes];
        if constexpr (kRanked) {
            rankValues<Lanes>(x0, x1 + Lanes - 1, centres, centreBins);
        } else {
            for (int l = 0; l < Lanes; ++l) centreBins[l] = centres[l];
        }
        double* bins[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            bins[l] = bins_.data() + static_cast<std::ptrdiff_t>(l) * 2 * binCount_;
            if (!KnownRange) lowest[l] = highest[l] = centreBins[l];
        }
        for (int k = 0; k < span_.rows; ++k) {
            const double* rowWeights =
                weights_.data() + static_cast<std::ptrdiff_t>((span_.firstRow + k) * d_ + x0 - x + r_) * Lanes;
            const Sample* row = job_.source.row(span_.firstY + k) + x0;
            const std::uint32_t* rankRow =
                kRanked ? rankGrid_.data() + static_cast<std::ptrdiff_t>(k) * unionWidth_ : nullptr;
            for (int c = 0; c <= x1 - x0; ++c) {
                const double* w = rowWeights + static_cast<std::ptrdiff_t>(c) * Lanes;
                for (int l = 0; l < Lanes; ++l) {
                    int bin;
                    if constexpr (kRanked)
                        bin = static_cast<int>(rankRow[c + l]);
                    else
                        bin = row[c + l];
                    bins[l][bin] = bins[l][bin] + w[l];
                    if constexpr (!KnownRange) {
                        lowest[l] = std::min(lowest[l], bin);
                        highest[l] = std::max(highest[l], bin);
                    }
                }
            }
        }
        if (centreWeighted_)
            for (int l = 0; l < Lanes; ++l) bins[l][centreBins[l]] = bins[l][centreBins[l]] + bonus_;

        if constexpr (Lanes == kMedianGroup) {
            if (search_) {
                searchInKernel(bins, lowest, highest, halves, active, results, found);
                clearBins<Lanes>(bins, lowest, highest, results, found);
                return;
            }
        }
        double running[Lanes];
        bool done[Lanes];
        int span = 0;
        for (int l = 0; l < Lanes; ++l) {
            running[l] = 0.0;
            done[l] = !active[l];
            found[l] = false;
            results[l] = 0;
            span = std::max(span, highest[l] - lowest[l]);
        }
        for (int step = 0; step <= span; ++step) {
            bool allDone = true;
            for (int l = 0; l < Lanes; ++l) {
                const bool inRange = step <= highest[l] - lowest[l];
                done[l] = done[l] || !inRange;
                const int bin = lowest[l] + (inRange ? step : 0);
                running[l] = running[l] + bins[l][bin];
                const bool hit = !done[l] && running[l] > halves[l];
                results[l] = hit ? bin : results[l];
                found[l] = found[l] || hit;
                done[l] = done[l] || hit;
                allDone = allDone && done[l];
            }
            if (allDone) break;
        }
        clearBins<Lanes>(bins, lowest, highest, results, found);
    }

    // The search of a whole group through the level's kernel; the same steps
    // as the one above.
    void searchInKernel(double* const* bins, const int* lowest, const int* highest, const double* halves,
                        const bool* active, int* results, bool* found) const {
        const double* from[kMedianGroup];
        int spans[kMedianGroup], steps[kMedianGroup];
        unsigned searching = 0;
        for (int l = 0; l < kMedianGroup; ++l) {
            from[l] = bins[l] + lowest[l];
            spans[l] = highest[l] - lowest[l];
            if (active[l]) searching |= 1u << l;
        }
        const unsigned hits = static_cast<unsigned>(search_(from, halves, spans, searching, steps));
        for (int l = 0; l < kMedianGroup; ++l) {
            found[l] = (hits >> l & 1u) != 0;
            results[l] = found[l] ? lowest[l] + steps[l] : 0;
        }
    }

    // Clears the bins a search used and turns found ranks into values.
    template <int Lanes>
    void clearBins(double* const* bins, const int* lowest, const int* highest, int* results, const bool* found) const {
        for (int l = 0; l < Lanes; ++l) {
            std::fill(bins[l] + lowest[l], bins[l] + highest[l] + 1, 0.0);
            if constexpr (kRanked)
                if (found[l]) results[l] = ranks_.valueAt(static_cast<std::uint32_t>(results[l]));
        }
    }

    const PlaneJob<Sample>& job_;
    const int d_;
    const int r_;
    const bool centreWeighted_;
    const double bonus_;
    const WeightKernel interiorKernel_;  // null: the weights are formed here
    const WeightKernel borderKernel_;
    decltype(MedianKernels::search) const search_;              // null: the searches run here
    decltype(MedianKernels::countSmaller) const countSmaller_;  // null: counted here
    const int countedAtMost_;
    std::vector<double> weights_;  // lane l of window position p at p * kLanes + l, and a kernel's padding
    const int unionWidth_;         // columns of all lanes' windows together
    const int binCount_;           // bins per lane
    std::vector<double> bins_;     // lane l's bins from l * 2 * binCount_, zeros past binCount_ for the search kernel
    ValueRanks ranks_;
    std::vector<std::uint16_t> counted_;   // the values ranked by counting
    std::vector<std::uint32_t> rankGrid_;  // ranks of the lanes' window samples, unionWidth_ per row
    RowSpan span_;                         // the current output row's
};

}  // namespace

template <class Sample, bool D2>
void MedianPlanes::filterPlane(const PlaneJob<Sample>& job) const {
    MedianRows<Sample, D2>(job, centreWeighted_, kernels_).run();
}

template void MedianPlanes::filterPlane<std::uint8_t, false>(const PlaneJob<std::uint8_t>&) const;
template void MedianPlanes::filterPlane<std::uint8_t, true>(const PlaneJob<std::uint8_t>&) const;
template void MedianPlanes::filterPlane<std::uint16_t, false>(const PlaneJob<std::uint16_t>&) const;
template void MedianPlanes::filterPlane<std::uint16_t, true>(const PlaneJob<std::uint16_t>&) const;

}  // namespace lisselmark
