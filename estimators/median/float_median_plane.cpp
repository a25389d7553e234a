// The weighted medians of float planes, several neighbouring outputs at a
// time.
//
// Where a group of eight windows holds at most 256 samples, the group goes
// through the deeper medians' histogram kernel, binned by the ranks of the
// samples' order keys (the count of keys below each), weighed by the float
// rule. Wider windows take the path below, four outputs at a time.
//
// The weights of up to kOutputGroup outputs of a row are formed side by side (each
// lane its own chain of additions in visiting order), by sample of all the
// lanes' windows together: lane l's weight of the sample in row k, column c
// of the union, +0.0 where the sample lies outside lane l's window. The
// union's samples and the lanes' centres are ranked, equal values sharing a
// rank; ordered by rank, equal values in visiting order, they are searched
// by all lanes in step (searchInOrder), the centre bonus going with the
// centre's key after the window's samples. Ranks order the values as the
// values order, with -0 and +0 one value. From d = kMedianSlidFrom a group's
// ranks among its window's own keys are kept from one row to the next and
// slid down a row, as the 16-bit medians do. A sample the walk leaves out (not
// finite, or with d2 a partner that is not) weighs +0.0 in every lane, which
// leaves the sums unchanged and can never be chosen, since a search stops at
// the first value that takes the running sum past half. The result is the
// first handed-over sample of the chosen value in visiting order (the centre
// where none holds it), as FloatMedianEstimator gives.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "weights/float_samples.h"
#include "estimators/lane_walk.h"
#include "estimators/median/group_counts.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_plane.h"
#include "estimators/median/median_weight_group.h"
#include "estimators/median/ordered_search.h"

namespace lisselmark {

namespace {

template <bool D2>
class FloatMedianRows {
public:
    FloatMedianRows(const PlaneJob<float>& job, bool centreWeighted, const MedianKernels& kernels)
        : job_(job), d_(job.weights.diameter), r_(d_ / 2), centreWeighted_(centreWeighted),
          bonus_(centreWeighted ? centreBonus(job.weights) : 0.0), diff_(job.weights.diffCentre),
          halfRange_(D2 ? 2 * job.peak : job.peak), finite_(everySampleFinite(job)),
          interiorKernel_(kernels.weightsFloat[finite_][static_cast<int>(D2 ? IndexForm::Mirrored : IndexForm::Plain)]),
          borderKernel_(kernels.weightsFloat[finite_][static_cast<int>(D2 ? IndexForm::Doubled : IndexForm::Plain)]),
          kernels_(kernels), padding_(kernels.countPadding), unionWidth_(d_ + kOutputGroup - 1),
          cells_(unionWidth_ * d_), keyed_(static_cast<std::size_t>(cells_ + kOutputGroup) * kOutputGroup, 0.0),
          places_(static_cast<std::size_t>(cells_ + kOutputGroup) * kOutputGroup), keys_(cells_ + kOutputGroup + padding_),
          ranks_(cells_ + kOutputGroup + padding_), order_(cells_ + kOutputGroup), sorted_(cells_ + kOutputGroup),
          next_(cells_ + kOutputGroup),
          slides_(d_ >= kernels.slideRanksFrom && unionWidth_ <= kernels.slideWidest),
          binsRanks_(d_ * (d_ + kByteMedianGroup - 1) + kByteMedianGroup <= kRankedBins),
          byteBonus_{centreWeighted, bonus_},
          counts_(d_, job.source.width, d_ * (d_ + kByteMedianGroup - 1) + kByteMedianGroup, padding_,
                  binsRanks_ && d_ >= kernels.slideCountsFrom,
                  {kernels.countSmallerKeys, kernels.slideKeysBelow, kernels.binsFromKeyCounts}) {
        if (slides_) {
            slotSize_ = static_cast<std::size_t>(cells_ + kOutputGroup + padding_);
            slidRow_.assign(static_cast<std::size_t>(job.source.width / kOutputGroup + 1), -1);
            slidRanks_.assign(slidRow_.size() * slotSize_, 0);
            dropped_.assign(static_cast<std::size_t>(unionWidth_), 0);
        }
        // Key a's weight in lane l is keyed_[a * kOutputGroup + l].
        for (std::size_t p = 0; p < places_.size(); ++p) places_[p] = static_cast<std::int32_t>(p);
        if (binsRanks_) {
            const std::size_t capacity = static_cast<std::size_t>(d_ * (d_ + kByteMedianGroup - 1) + kByteMedianGroup);
            rankBins_.assign(2 * kByteMedianBins, 0.0);
            for (int h = 0; h < 2; ++h) {
                groupKeys_[h].assign(capacity + padding_, 0);
                groupRanks_[h].assign(capacity + kRankReadPast, 0);
            }
        }
    }

    // Where the ranks of a group of kByteMedianGroup windows fit the bins,
    // such groups go through histograms of their ranks.
    void run() {
        if (binsRanks_)
            walkLaneGroups<kByteMedianGroup>(job_.source.width, job_.source.height, r_, *this);
        else
            walkLaneGroups(job_.source.width, job_.source.height, r_, *this);
    }

    void beginRow(const RowSpan&) { pairedGroup_ = -1; }
    void endRow(const RowSpan&) {}

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        if constexpr (Lanes == kByteMedianGroup) {
            if (x == pairedGroup_) return;  // searched with the group before it
            const bool paired = kernels_.pairsGroups && x + 2 * kByteMedianGroup <= job_.source.width - r_;
            binnedByRank<Interior>(x, span, paired ? 2 : 1);
            if (paired) pairedGroup_ = x + kByteMedianGroup;
        } else {
            fewOutputs<Interior, Lanes>(x, span);
        }
    }

private:
    static constexpr int kRankReadPast = 64;  // GroupRanks' room

    // The medians of `groups` groups of kByteMedianGroup outputs from x
    // (inside the plane's columns) through the level's histogram kernel,
    // binned by the ranks of the keys of their windows' samples (and,
    // centre-weighted, centres); two groups are searched side by side.
    template <bool Interior>
    void binnedByRank(int x, const RowSpan& span, int groups) {
        constexpr int G = kByteMedianGroup;
        const int width = d_ + G - 1;
        const int windowKeys = span.rows * width;
        const int count = windowKeys + (centreWeighted_ ? G : 0);
        MedianWeightGroup<float, G> group[2];
        GroupRanks groupRanks[2];
        for (int h = 0; h < groups; ++h) {
            const int first = x + h * G;
            float centres[G];
            for (int l = 0; l < G; ++l) centres[l] = job_.reference.row(span.y)[first + l];
            std::uint32_t* keys = groupKeys_[h].data();
            for (int k = 0; k < span.rows; ++k) {
                const float* row = job_.source.row(span.firstY + k) + (first - r_);
                std::uint32_t* to = keys + static_cast<std::ptrdiff_t>(k) * width;
                for (int u = 0; u < width; ++u) to[u] = orderedFloatBits(row[u]);
            }
            if (centreWeighted_)
                for (int l = 0; l < G; ++l) keys[windowKeys + l] = orderedFloatBits(centres[l]);
            std::uint8_t* ranks = groupRanks_[h].data();
            counts_.bin(first, span, width, count, keys, ranks, keyOfRank_[h], [&](std::uint32_t* dropped) {
                const float* row = job_.source.row(span.firstY - 1) + (first - r_);
                for (int u = 0; u < width; ++u) dropped[u] = orderedFloatBits(row[u]);
            });
            groupRanks[h].window = ranks;
            groupRanks[h].width = width;
            groupRanks[h].bins = count;
            if (centreWeighted_)
                for (int l = 0; l < G; ++l) groupRanks[h].centres[l] = ranks[windowKeys + l];
            group[h] = medianWeightGroup<G>(job_, first, span, centres, Interior);
        }
        int found[2 * G];
        const int form = static_cast<int>(D2 ? (Interior ? IndexForm::Mirrored : IndexForm::Doubled) : IndexForm::Plain);
        const unsigned hits = kernels_.floatRankedMedians[finite_][form](group, groupRanks, groups, byteBonus_,
                                                                          rankBins_.data(), found);
        for (int h = 0; h < groups; ++h) {
            const int first = x + h * G;
            for (int l = 0; l < G; ++l) {
                float& out = job_.destination.row(span.y)[first + l];
                out = job_.source.row(span.y)[first + l];
                if (!(hits >> (h * G + l) & 1u)) continue;
                const std::uint32_t key = keyOfRank_[h][found[h * G + l]];
                out = key != kZeroKey ? floatOfOrderedBits(key)
                                      : firstHandedZero<Interior>(first, span, groupKeys_[h].data(), width, l,
                                                                  group[h].centres[l]);
            }
        }
    }

    // Of -0 and +0, the first one handed over in the window of output x + l
    // (the keys of the windows of outputs x on lie row by row, `width` a
    // row), else the centre.
    template <bool Interior>
    float firstHandedZero(int x, const RowSpan& span, const std::uint32_t* keys, int width, int l,
                          float centre) const {
        const int x0 = std::max(0, x - r_), x1 = std::min(job_.source.width - 1, x + r_);
        for (int k = 0; k < span.rows; ++k)
            for (int cc = 0; cc <= x1 - x0; ++cc) {
                const int a = k * width + cc + l;
                if (keys[a] == kZeroKey && handedZero<Interior>(x, span, k, x0 + cc, l))
                    return job_.source.row(span.firstY + k)[x0 + cc + l];
            }
        return centre;
    }

    template <bool Interior, int Lanes>
    void fewOutputs(int x, const RowSpan& span) {
        const PlaneView<float>& src = job_.source;
        const int y = span.y;
        const int x0 = std::max(0, x - r_), x1 = std::min(src.width - 1, x + r_);
        const int width = x1 - x0 + Lanes;  // columns of all lanes' windows
        float centres[Lanes];
        double sums[Lanes];
        for (int l = 0; l < Lanes; ++l) centres[l] = job_.reference.row(y)[x + l];
        if constexpr (Lanes == kMedianGroup)
            (Interior ? interiorKernel_ : borderKernel_)(medianWeightGroup(job_, x, span, centres, Interior),
                                                         keyed_.data(), sums);
        else
            windowWeight<Interior>(x, span, centres[0], sums[0]);
        for (int k = 0; k < span.rows; ++k) {
            const float* row = src.row(span.firstY + k) + x0;
            for (int c = 0; c < width; ++c) keys_[k * width + c] = orderedFloatBits(row[c]);
        }
        const int count = span.rows * width;
        for (int l = 0; l < Lanes; ++l) keys_[count + l] = orderedFloatBits(centres[l]);
        // The centres' keys carry the bonus in their own lane.
        double* centreWeights = keyed_.data() + static_cast<std::ptrdiff_t>(count) * kOutputGroup;
        for (int c = 0; c < Lanes; ++c)
            for (int l = 0; l < kOutputGroup; ++l) centreWeights[c * kOutputGroup + l] = l == c ? bonus_ : 0.0;
        if (Lanes != kMedianGroup || !orderSlid(x, span, count)) order(count + Lanes);

        double halves[kMedianGroup] = {};
        unsigned searching = 0;
        for (int l = 0; l < Lanes; ++l) {
            double total = sums[l];
            if (centreWeighted_) total = total + bonus_;
            if (std::isfinite(centres[l]) && sums[l] >= kWeightSumFloor && std::isfinite(total)) searching |= 1u << l;
            halves[l] = total * 0.5;
        }
        OrderedKeys<std::uint32_t> ordered;
        ordered.values = keys_.data();
        ordered.order = sorted_.data();
        ordered.count = count + Lanes;
        ordered.weightAt = places_.data();
        ordered.weights = keyed_.data();
        std::uint32_t chosen[kMedianGroup] = {};
        const unsigned hits = kernels_.searchOrderedFloat(ordered, halves, searching, chosen);
        for (int l = 0; l < Lanes; ++l) {
            float& out = job_.destination.row(y)[x + l];
            out = src.row(y)[x + l];
            if (!(hits >> l & 1u)) continue;
            out = chosen[l] != kZeroKey ? floatOfOrderedBits(chosen[l])
                                        : firstHandedZero<Interior>(x, span, keys_.data(), width, l, centres[l]);
        }
    }

    using WeightKernel = MedianKernels::FloatWeightKernel;
    static constexpr std::uint32_t kZeroKey = 0x80000000u;  // orderedFloatBits of -0 and +0

    // Whether every sample of the job's planes is finite: the kernels then
    // need no tests for samples left out.
    static bool everySampleFinite(const PlaneJob<float>& job) {
        for (const PlaneView<float>* plane : {&job.source, &job.reference})
            for (int y = 0; y < plane->height; ++y)
                if (!allFinite(plane->row(y), plane->width)) return false;
        return true;
    }

    // The weights of output x as the kernels form them (its weight of the
    // sample in row k, column c of its window at keyed_[(k * width + c) *
    // kOutputGroup]), and its weight sum in visiting order. A sample left
    // out weighs +0.0, which leaves the sum unchanged.
    template <bool Interior>
    void windowWeight(int x, const RowSpan& span, float centre, double& sum) {
        const PlaneView<float>& src = job_.source;
        const int y = span.y;
        const int x0 = std::max(0, x - r_), x1 = std::min(src.width - 1, x + r_);
        const int width = x1 - x0 + 1;
        const bool centreFinite = std::isfinite(centre);
        sum = 0.0;
        for (int k = 0; k < span.rows; ++k) {
            const int yy = span.firstY + k;
            const float* row = src.row(yy);
            const float* mirrorRow = src.row(Interior ? 2 * y - yy : yy);
            const double* spatialRow = job_.weights.spatial + static_cast<std::ptrdiff_t>(span.firstRow + k) * d_;
            for (int xx = x0; xx <= x1; ++xx) {
                const int j = xx - x + r_;
                const float n = row[xx];
                bool handed = centreFinite && std::isfinite(n);
                double delta;
                if constexpr (!D2) {
                    delta = static_cast<double>(centre) - static_cast<double>(n);
                } else if constexpr (Interior) {
                    const double m = mirrorRow[2 * x - xx];
                    handed = handed && std::isfinite(m);
                    delta = (2.0 * static_cast<double>(centre) - static_cast<double>(n)) - m;
                } else {
                    delta = 2.0 * (static_cast<double>(centre) - static_cast<double>(n));
                }
                delta = handed ? delta : 0.0;
                const double w = handed ? spatialRow[j] * diff_[floatTableDistance(delta, halfRange_)] : 0.0;
                keyed_[static_cast<std::size_t>(k * width + xx - x0) * kOutputGroup] = w;
                sum = sum + w;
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

    // sorted_[0 .. count - 1]: the indices of keys_[0 .. count - 1] by
    // ascending key, equal keys in index order (so in visiting order). A
    // window's few keys are ranked by counting the smaller ones, without
    // branches (in a level's vectors where it has the kernel), and the keys
    // of one rank take the places from their rank on; more are sorted.
    void order(int count) {
        if (count <= kernels_.floatCountedAtMost) {
            kernels_.countSmallerKeys(keys_.data(), count, ranks_.data());
            for (int a = 0; a < count; ++a) next_[ranks_[a]] = ranks_[a];
            for (int a = 0; a < count; ++a) sorted_[next_[ranks_[a]]++] = static_cast<std::uint32_t>(a);
            return;
        }
        for (int a = 0; a < count; ++a)
            order_[a] = (static_cast<std::uint64_t>(keys_[a]) << 32) | static_cast<std::uint64_t>(a);
        std::sort(order_.begin(), order_.begin() + count);
        for (int s = 0; s < count; ++s) sorted_[s] = static_cast<std::uint32_t>(order_[s]);
    }

    // order() for a group whose window has all its rows and columns inside
    // the plane, where its keys' stable ranks among the window's own keys
    // are kept from one row to the next and slid down by a row (the kept
    // keys keep their order), and the centres' ranks are added after them.
    // False where the group's ranks do not slide.
    bool orderSlid(int x, const RowSpan& span, int windowKeys) {
        const bool inside = span.rows == d_ && x - r_ >= 0 && x + kOutputGroup - 1 + r_ < job_.source.width;
        if (!slides_ || !inside || (x - r_) % kOutputGroup != 0) return false;
        const std::size_t slot = static_cast<std::size_t>((x - r_) / kOutputGroup);
        std::uint32_t* windowRanks = slidRanks_.data() + slot * slotSize_;
        if (slidRow_[slot] == span.y - 1) {
            const float* row = job_.source.row(span.firstY - 1) + (x - r_);
            for (int u = 0; u < unionWidth_; ++u) dropped_[u] = orderedFloatBits(row[u]);
            kernels_.slideKeyRanks(keys_.data(), unionWidth_, d_, dropped_.data(), windowRanks);
        } else {
            // The smaller keys' counts, and equal keys ranked in index order.
            kernels_.countSmallerKeys(keys_.data(), windowKeys, windowRanks);
            for (int a = 0; a < windowKeys; ++a) next_[windowRanks[a]] = windowRanks[a];
            for (int a = 0; a < windowKeys; ++a) windowRanks[a] = next_[windowRanks[a]]++;
        }
        slidRow_[slot] = span.y;
        kernels_.addKeyCentreRanks(keys_.data(), windowKeys, kOutputGroup, windowRanks, ranks_.data());
        for (int a = 0; a < windowKeys + kOutputGroup; ++a) sorted_[ranks_[a]] = static_cast<std::uint32_t>(a);
        return true;
    }

    const PlaneJob<float>& job_;
    const int d_;
    const int r_;
    const bool centreWeighted_;
    const double bonus_;
    const double* const diff_;
    const int halfRange_;
    const bool finite_;                  // every sample of the planes
    const WeightKernel interiorKernel_;  // null: the weights are formed here
    const WeightKernel borderKernel_;
    const MedianKernels& kernels_;
    const int padding_;  // the kernels' room past the keys
    const int unionWidth_;
    const int cells_;
    std::vector<double> keyed_;         // key a's weight in lane l at a * kOutputGroup + l
    std::vector<std::int32_t> places_;  // for searchInOrder: key a, lane l at a * kOutputGroup + l
    std::vector<std::uint32_t> keys_;   // the union's ordered values, then the centres'
    std::vector<std::uint32_t> ranks_;
    std::vector<std::uint64_t> order_;
    std::vector<std::uint32_t> sorted_;  // key indices in the searches' order
    std::vector<std::uint32_t> next_;    // order()'s next place of each counted rank
    const bool slides_;  // whether groups' ranks slide down the rows
    // Per group of a row, (x - r) / kOutputGroup: its window's stable ranks among
    // its own keys, slotSize_ each, and the row they are for (-1: none); the
    // keys of the first row of the window one row up, for sliding.
    std::size_t slotSize_ = 0;
    std::vector<std::uint32_t> slidRanks_;
    std::vector<int> slidRow_;
    std::vector<std::uint32_t> dropped_;
    // Groups of kByteMedianGroup binned by rank (two at a time where the
    // level pairs groups): whether, the group of the row searched with the
    // one before it, the centre bonus, the kernel's histograms, and per
    // group its keys, their ranks and the key of each rank; the groups'
    // bins.
    const bool binsRanks_;
    int pairedGroup_ = -1;
    const MedianBonus byteBonus_;
    GroupCounts<std::uint32_t> counts_;
    std::vector<double> rankBins_;
    std::vector<std::uint32_t> groupKeys_[2];
    std::vector<std::uint8_t> groupRanks_[2];
    std::uint32_t keyOfRank_[2][kRankedBins] = {};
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
