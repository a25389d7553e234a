// The weighted medians of a plane, a few neighbouring outputs at a time.
//
// The weights of up to kOutputGroup neighbouring outputs of a row are formed side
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

#include "estimators/median/median_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_weight_group.h"
#include "estimators/median/ordered_search.h"
#include "estimators/plane_walk.h"
#include "estimators/median/value_ranks.h"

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
          interiorKernel_(kernelFor(kernels, D2 ? IndexForm::Mirrored : IndexForm::Plain)),
          borderKernel_(kernelFor(kernels, D2 ? IndexForm::Doubled : IndexForm::Plain)),
          search_(kernels ? kernels->search : nullptr), rankValues_(kernels ? kernels->rankValues : nullptr),
          searchOrdered_(kernels ? kernels->searchOrdered : nullptr),
          searchPair_(kernels ? kernels->searchOrderedPair : nullptr),
          slideRanks_(kernels ? kernels->slideRanks : nullptr),
          addCentreRanks_(kernels ? kernels->addCentreRanks : nullptr),
          zeroSlot_(d_ * d_ * kOutputGroup + kMedianPadding), bonusSlot_(zeroSlot_ + 1),
          weights_(static_cast<std::size_t>(bonusSlot_) + 1, 0.0), bins_(kRanked ? 0 : 2 * kBins * kOutputGroup, 0.0),
          keys_{KeyOrder(keyCapacity(), kKeyPadding), KeyOrder(keyCapacity(), kKeyPadding)},
          interiorByteKernel_(byteKernelFor(kernels, D2 ? IndexForm::Mirrored : IndexForm::Plain)),
          borderByteKernel_(byteKernelFor(kernels, D2 ? IndexForm::Doubled : IndexForm::Plain)),
          byteBonus_{centreWeighted, bonus_}, byteBins_(interiorByteKernel_ ? kByteMedianBins : 0, 0.0),
          interiorPairKernel_(pairKernelFor(kernels, D2 ? IndexForm::Mirrored : IndexForm::Plain)),
          borderPairKernel_(pairKernelFor(kernels, D2 ? IndexForm::Doubled : IndexForm::Plain)) {
        weights_[static_cast<std::size_t>(bonusSlot_)] = bonus_;
        if (kRanked && searchPair_) {
            pairWeights_ = weights_;
            slotSize_ = static_cast<std::size_t>(keyCapacity() + kMedianCountPadding);
            slidRow_.assign(static_cast<std::size_t>(job.source.width / kMedianGroup + 1), -1);
            slidRanks_.assign(slidRow_.size() * slotSize_, 0);
            dropped_.assign(static_cast<std::size_t>(d_ + kMedianGroup - 1), 0);
        }
    }

    void run() {
        // 8-bit groups that a kernel finds whole are wider.
        if constexpr (!kRanked) {
            if (interiorByteKernel_)
                return walkLaneGroups<kByteMedianGroup>(job_.source.width, job_.source.height, r_, *this);
        }
        walkLaneGroups(job_.source.width, job_.source.height, r_, *this);
    }

    // The lane walk's calls.
    void beginRow(const RowSpan& span) {
        span_ = span;
        pairedGroup_ = -1;
    }
    void endRow(const RowSpan&) {}

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        if constexpr (Lanes == kByteMedianGroup && Lanes != kOutputGroup)
            byteGroupOutputs<Interior>(x, span);
        else
            laneOutputs<Interior, Lanes>(x, span);
    }

private:
    // A group of 8-bit outputs through a level's kernel, which does it all.
    template <bool Interior>
    void byteGroupOutputs(int x, const RowSpan& span) {
        static_assert(!kRanked, "only 8-bit groups are this wide");
        const ByteKernel byteKernel = Interior ? interiorByteKernel_ : borderByteKernel_;
        if (!byteKernel) {
            for (int at = x; at < x + kByteMedianGroup; at += kOutputGroup) laneOutputs<Interior, kOutputGroup>(at, span);
            return;
        }
        const int y = span.y;
        int centres[kByteMedianGroup];
        for (int l = 0; l < kByteMedianGroup; ++l) centres[l] = job_.reference.row(y)[x + l];
        int results[kByteMedianGroup];
        const unsigned found = byteKernel(medianWeightGroup<kByteMedianGroup>(job_, x, span, centres, Interior),
                                          byteBonus_, byteBins_.data(), results);
        for (int l = 0; l < kByteMedianGroup; ++l) {
            Sample& out = job_.destination.row(y)[x + l];
            out = (found >> l & 1u) != 0 ? static_cast<Sample>(results[l]) : job_.source.row(y)[x + l];
        }
    }

    template <bool Interior, int Lanes>
    void laneOutputs(int x, const RowSpan& span) {
        if constexpr (kRanked && Lanes == kMedianGroup) {
            if (x == pairedGroup_) return;  // searched with the group before it
            // Two neighbouring groups searched together overlap their chains of additions.
            if (searchPair_ && interiorKernel_ && x + 2 * kMedianGroup <= job_.source.width - r_) {
                rankedPair<Interior>(x, span);
                pairedGroup_ = x + kMedianGroup;
                return;
            }
        }
        int centres[Lanes], lowest[Lanes], highest[Lanes];
        double halves[Lanes];
        bool active[Lanes];
        const bool viaKernel =
            weigh<Interior, Lanes>(x, span, weights_.data(), centres, halves, active, lowest, highest);
        int results[Lanes];
        bool found[Lanes];
        // 8-bit samples are their own bins, so the kernel's lowest and highest are theirs.
        if constexpr (kRanked)
            rankedMedians<Lanes>(x, centres, halves, active, results, found);
        else if (viaKernel)
            medians<Lanes, true>(x, centres, halves, active, lowest, highest, results, found);
        else
            medians<Lanes, false>(x, centres, halves, active, lowest, highest, results, found);
        store<Lanes>(x, span.y, results, found);
    }

    // The centres, weights (into `weights`), halves of the totals and
    // activity of outputs x to x + Lanes - 1; true where a kernel formed the
    // weights (and, 8-bit, lowest and highest).
    template <bool Interior, int Lanes>
    bool weigh(int x, const RowSpan& span, double* weights, int (&centres)[Lanes], double* halves, bool* active,
               int* lowest, int* highest) {
        for (int l = 0; l < Lanes; ++l) centres[l] = centreAt(x + l, span.y);
        double sums[Lanes];
        const WeightKernel kernel = Interior ? interiorKernel_ : borderKernel_;
        const bool viaKernel = Lanes == kMedianGroup && kernel;
        if (viaKernel)
            kernel(medianWeightGroup(job_, x, span, centres, Interior), weights, sums, lowest, highest);
        else
            windowWeights<Sample, D2, Interior, Lanes>(job_, x, span.y, centres, weights, sums);
        searchLimits(Lanes, sums, halves, active);
        return viaKernel;
    }

    // Each output's half total (its weight sum plus any centre bonus) and
    // whether it is searched, from its weight sum.
    void searchLimits(int outputs, const double* sums, double* halves, bool* active) const {
        for (int l = 0; l < outputs; ++l) {
            double total = sums[l];
            if (centreWeighted_) total = total + bonus_;
            active[l] = sums[l] >= kWeightSumFloor && std::isfinite(total);
            halves[l] = total * 0.5;
        }
    }

    int centreAt(int x, int y) const { return readSample(job_.reference.row(y)[x], job_.peak); }

    // A found median, or else the source sample.
    template <int Lanes>
    void store(int x, int y, const int* results, const bool* found) {
        for (int l = 0; l < Lanes; ++l) {
            Sample& out = job_.destination.row(y)[x + l];
            out = found[l] ? static_cast<Sample>(results[l]) : job_.source.row(y)[x + l];
        }
    }

    using WeightKernel = MedianKernels::Kernel<Sample>;
    using ByteKernel = ByteMedianKernels::Kernel;
    using PairKernel = MedianKernels::PairKernel;
    static constexpr int kBins = 256;  // 8-bit samples
    static constexpr int kKeyPadding = std::max(kMedianCountPadding, StableRanks::kStep);
    
    static_assert(kOutputGroup == kMedianGroup, "the kernels form the weights of one lane group");

    static ByteKernel byteKernelFor(const MedianKernels* kernels, IndexForm form) {
        if (kRanked || !kernels || !kernels->bytes) return nullptr;
        return kernels->bytes->medians[static_cast<int>(form)];
    }

    static PairKernel pairKernelFor(const MedianKernels* kernels, IndexForm form) {
        if (!kRanked || !kernels) return nullptr;
        return kernels->pairWeights16[static_cast<int>(form)];
    }

    static WeightKernel kernelFor(const MedianKernels* kernels, IndexForm form) {
        if (!kernels) return nullptr;
        if constexpr (kRanked)
            return kernels->weights16[static_cast<int>(form)];
        else
            return kernels->weights8[static_cast<int>(form)];
    }

    // The medians of outputs x to x + Lanes - 1 of deeper samples: the
    // samples of all lanes' windows (and, centre-weighted, the lanes' centres
    // after them) are ordered by value once, equal values in visiting order,
    // and every lane walks that order, its weight +0.0 on the samples outside
    // its own window.
    template <int Lanes>
    void rankedMedians(int x, const int* centres, const double* halves, const bool* active, int* results,
                       bool* found) {
        const OrderedKeys<std::uint16_t> ordered = gatherKeys<Lanes>(x, centres, keys_[0], weights_.data());
        keys_[0].rank(ordered.count, rankValues_);
        keys_[0].place();
        unsigned searching = 0;
        for (int l = 0; l < Lanes; ++l)
            if (active[l]) searching |= 1u << l;
        // The searches read a whole group's halves, even for a single output.
        double groupHalves[kMedianGroup] = {};
        for (int l = 0; l < Lanes; ++l) groupHalves[l] = halves[l];
        std::uint16_t at[kMedianGroup] = {};
        const unsigned hits = searchOrdered_ ? searchOrdered_(ordered, groupHalves, searching, at)
                                             : searchInOrder(ordered, groupHalves, searching, at);
        for (int l = 0; l < Lanes; ++l) {
            found[l] = (hits >> l & 1u) != 0;
            results[l] = at[l];
        }
    }

    // The groups x and x + kMedianGroup, both inside the plane's columns,
    // searched side by side.
    template <bool Interior>
    void rankedPair(int x, const RowSpan& span) {
        constexpr int G = kMedianGroup;
        int centres[2][G], lowest[G], highest[G];
        double halves[2 * G];
        bool active[2 * G];
        OrderedKeys<std::uint16_t> ordered[2];
        unsigned searching = 0;
        // The weights between writing the keys and ranking them, so that
        // the keys' narrow stores have drained before the wide loads of the
        // ranking read them back.
        for (int g = 0; g < 2; ++g) {
            for (int l = 0; l < G; ++l) centres[g][l] = centreAt(x + g * G + l, span.y);
            ordered[g] = gatherKeys<G>(x + g * G, centres[g], keys_[g], g == 0 ? weights_.data() : pairWeights_.data());
        }
        const PairKernel pairKernel = Interior ? interiorPairKernel_ : borderPairKernel_;
        if (pairKernel) {
            int pairCentres[2 * G];
            for (int l = 0; l < 2 * G; ++l) pairCentres[l] = centres[l / G][l % G];
            double* const to[2] = {weights_.data(), pairWeights_.data()};
            double sums[2 * G];
            pairKernel(medianWeightGroup<2 * G>(job_, x, span, pairCentres, Interior), to, sums);
            searchLimits(2 * G, sums, halves, active);
        } else {
            for (int g = 0; g < 2; ++g)
                weigh<Interior, G>(x + g * G, span, g == 0 ? weights_.data() : pairWeights_.data(), centres[g],
                                   halves + g * G, active + g * G, lowest, highest);
        }
        for (int g = 0; g < 2; ++g) rankGroup(x + g * G, span, ordered[g].count, keys_[g]);
        for (int g = 0; g < 2; ++g) keys_[g].place();
        for (int l = 0; l < 2 * G; ++l)
            if (active[l]) searching |= 1u << l;
        std::uint16_t at[2 * G] = {};
        const unsigned hits = searchPair_(ordered, halves, searching, at);
        int results[2 * G];
        bool found[2 * G];
        for (int l = 0; l < 2 * G; ++l) {
            found[l] = (hits >> l & 1u) != 0;
            results[l] = at[l];
        }
        store<2 * G>(x, span.y, results, found);
    }

    // Ranks the keys of the group x (inside the plane's columns) that
    // gatherKeys wrote. Where the group's window has all its rows, its ranks
    // among its own samples are kept for the next row, which slides them
    // down by one row where it can: the kept samples keep their order.
    void rankGroup(int x, const RowSpan& span, int count, KeyOrder& keys) {
        const int width = d_ + kMedianGroup - 1;
        const int windowKeys = span.rows * width;
        const std::size_t slot = static_cast<std::size_t>((x - r_) / kMedianGroup);
        const bool kept = span.rows == d_ && d_ >= kMedianSlidFrom && slideRanks_ && addCentreRanks_ && rankValues_ &&
                          windowKeys <= KeyOrder::kRankedAtMost && width <= kMedianSlideWidest && slot < slidRow_.size();
        if (!kept) {
            if (slot < slidRow_.size()) slidRow_[slot] = -1;
            return keys.rank(count, rankValues_);
        }
        std::uint16_t* windowRanks = slidRanks_.data() + slot * slotSize_;
        const std::uint16_t* values = keys.values();
        if (slidRow_[slot] == span.y - 1) {
            const Sample* row = job_.source.row(span.firstY - 1) + (x - r_);
            for (int u = 0; u < width; ++u) dropped_[u] = static_cast<std::uint16_t>(readSample(row[u], job_.peak));
            slideRanks_(values, width, d_, dropped_.data(), windowRanks);
        } else {
            rankValues_(values, windowKeys, windowRanks);
        }
        slidRow_[slot] = span.y;
        addCentreRanks_(values, windowKeys, count - windowKeys, windowRanks, keys.ranks());
        keys.ranked(count);
    }

    // The keys of outputs x to x + Lanes - 1 of deeper samples, in order
    // once keys.rank() and keys.place() have run: the samples of all lanes' windows
    // (and, centre-weighted, the lanes' centres after them), ordered by value
    // once, equal values in visiting order; every lane walks that order, its
    // weight +0.0 on the samples outside its own window. `weights` holds, by
    // the search, the lanes' weights as weigh() leaves them, with the zero
    // and bonus slots.
    template <int Lanes>
    OrderedKeys<std::uint16_t> gatherKeys(int x, const int* centres, KeyOrder& keys, const double* weights) {
        const int peak = job_.peak;
        const int x0 = std::max(0, x - r_), x1 = std::min(job_.source.width - 1, x + Lanes - 1 + r_);
        const int width = x1 - x0 + 1;
        const int windowKeys = span_.rows * width;
        const int count = windowKeys + (centreWeighted_ ? Lanes : 0);
        std::uint16_t* values = keys.values();
        for (int k = 0; k < span_.rows; ++k) {
            const Sample* row = job_.source.row(span_.firstY + k) + x0;
            std::uint16_t* to = values + static_cast<std::ptrdiff_t>(k) * width;
            for (int u = 0; u < width; ++u) to[u] = static_cast<std::uint16_t>(readSample(row[u], peak));
        }
        if (centreWeighted_)
            for (int l = 0; l < Lanes; ++l) values[windowKeys + l] = static_cast<std::uint16_t>(centres[l]);
        OrderedKeys<std::uint16_t> ordered;
        ordered.values = values;
        ordered.order = keys.order();
        ordered.count = count;
        ordered.weightAt = weightPlaces<Lanes>(x0 - x + r_, width);
        ordered.weights = weights;
        return ordered;
    }

    int keyCapacity() const { return kRanked ? d_ * (d_ + kOutputGroup - 1) + kOutputGroup : 0; }

    // Where in weights_ each lane finds the weight of each key of
    // rankedMedians: key k * width + u (row k, column u of all lanes'
    // windows, the first column `shift` columns into lane 0's window), then
    // the centres, lane by lane. The groups of a row share one table.
    template <int Lanes>
    const std::int32_t* weightPlaces(int shift, int width) {
        std::vector<std::int32_t>& places = Lanes == kMedianGroup ? groupPlaces_ : singlePlaces_;
        if (Lanes == kMedianGroup && groupPlacesRow_ == span_.firstRow && groupPlacesRows_ == span_.rows)
            return places.data();
        const int windowKeys = span_.rows * width;
        places.resize(static_cast<std::size_t>(windowKeys + Lanes) * kMedianGroup);
        for (int k = 0; k < span_.rows; ++k)
            for (int u = 0; u < width; ++u)
                for (int l = 0; l < kMedianGroup; ++l) {
                    const int j = u + shift - l;  // lane l's window column
                    const bool inside = l < Lanes && j >= 0 && j < d_;
                    places[static_cast<std::size_t>((k * width + u) * kMedianGroup + l)] =
                        inside ? ((span_.firstRow + k) * d_ + j) * Lanes + l : zeroSlot_;
                }
        for (int c = 0; c < Lanes; ++c)
            for (int l = 0; l < kMedianGroup; ++l)
                places[static_cast<std::size_t>((windowKeys + c) * kMedianGroup + l)] = l == c ? bonusSlot_ : zeroSlot_;
        if (Lanes == kMedianGroup) {
            groupPlacesRow_ = span_.firstRow;
            groupPlacesRows_ = span_.rows;
        }
        return places.data();
    }
    // The medians of outputs x to x + Lanes - 1, through one histogram per
    // lane, filled in visiting order and searched from its window's lowest
    // bin; the lanes' searches run in step. Only the bins from the lowest to
    // the highest (the centre's included) need clearing afterwards. Inactive
    // lanes are filled and cleared too, but not searched.
    template <int Lanes, bool KnownRange>
    void medians(int x, const int* centres, const double* halves, const bool* active, int* lowest, int* highest,
                 int* results, bool* found) {
        const int x0 = std::max(0, x - r_), x1 = std::min(job_.source.width - 1, x + r_);
        double* bins[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            bins[l] = bins_.data() + static_cast<std::ptrdiff_t>(l) * 2 * kBins;
            if (!KnownRange) lowest[l] = highest[l] = centres[l];
        }
        for (int k = 0; k < span_.rows; ++k) {
            const double* rowWeights =
                weights_.data() + static_cast<std::ptrdiff_t>((span_.firstRow + k) * d_ + x0 - x + r_) * Lanes;
            const Sample* row = job_.source.row(span_.firstY + k) + x0;
            for (int c = 0; c <= x1 - x0; ++c) {
                const double* w = rowWeights + static_cast<std::ptrdiff_t>(c) * Lanes;
                for (int l = 0; l < Lanes; ++l) {
                    const int bin = row[c + l];
                    bins[l][bin] = bins[l][bin] + w[l];
                    if constexpr (!KnownRange) {
                        lowest[l] = std::min(lowest[l], bin);
                        highest[l] = std::max(highest[l], bin);
                    }
                }
            }
        }
        if (centreWeighted_)
            for (int l = 0; l < Lanes; ++l) bins[l][centres[l]] = bins[l][centres[l]] + bonus_;

        if constexpr (Lanes == kMedianGroup) {
            if (search_) {
                searchInKernel(bins, lowest, highest, halves, active, results, found);
                clearBins<Lanes>(bins, lowest, highest);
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
        clearBins<Lanes>(bins, lowest, highest);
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

    // Clears the bins a search used.
    template <int Lanes>
    void clearBins(double* const* bins, const int* lowest, const int* highest) const {
        for (int l = 0; l < Lanes; ++l) std::fill(bins[l] + lowest[l], bins[l] + highest[l] + 1, 0.0);
    }

    const PlaneJob<Sample>& job_;
    const int d_;
    const int r_;
    const bool centreWeighted_;
    const double bonus_;
    const WeightKernel interiorKernel_;  // null: the weights are formed here
    const WeightKernel borderKernel_;
    decltype(MedianKernels::search) const search_;              // null: the searches run here
    decltype(MedianKernels::rankValues) const rankValues_;        // null: ranked here
    decltype(MedianKernels::searchOrdered) const searchOrdered_;  // null: searched here
    decltype(MedianKernels::searchOrderedPair) const searchPair_;  // null: groups searched one by one
    decltype(MedianKernels::slideRanks) const slideRanks_;          // null: every row ranked whole
    decltype(MedianKernels::addCentreRanks) const addCentreRanks_;
    const int zeroSlot_;  // in weights_: a +0.0 and, after it, the centre bonus
    const int bonusSlot_;
    // Lane l of window position p at p * kOutputGroup + l, a kernel's padding, and
    // the two slots above.
    std::vector<double> weights_;
    std::vector<double> bins_;  // 8-bit: lane l's bins from l * 2 * kBins, zeros past kBins for the search kernel
    std::vector<double> pairWeights_;  // the second group's of a pair, laid out as weights_
    KeyOrder keys_[2];                 // deeper samples: a group's, a pair's second group's
    int pairedGroup_ = -1;             // the group of the row searched with the one before it
    // Per paired group of a row, (x - r) / kMedianGroup: its window's ranks
    // among its own samples, slotSize_ each, and the row they are for (-1:
    // none kept); the first row of the window before, for sliding.
    std::size_t slotSize_ = 0;
    std::vector<std::uint16_t> slidRanks_;
    std::vector<int> slidRow_;
    std::vector<std::uint16_t> dropped_;
    std::vector<std::int32_t> groupPlaces_, singlePlaces_;  // weightPlaces' tables
    int groupPlacesRow_ = -1, groupPlacesRows_ = -1;        // the span groupPlaces_ is for
    RowSpan span_;                                          // the current output row's
    // 8-bit groups whose medians a level's kernel finds whole.
    const ByteKernel interiorByteKernel_;  // null: through the weights kernel and the steps here
    const ByteKernel borderByteKernel_;
    const MedianBonus byteBonus_;
    std::vector<double> byteBins_;  // the group's interleaved histograms
    // Deeper samples: the weights of a pair's two groups in one call.
    const PairKernel interiorPairKernel_;  // null: group by group
    const PairKernel borderPairKernel_;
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
