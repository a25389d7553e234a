// The weighted medians of a plane, a few neighbouring outputs at a time.
//
// The weights of neighbouring outputs of a row are formed side by side (one
// output per lane, each lane its own chain of additions in visiting order)
// by the level's kernels. Each lane then pools its weights by value, in
// visiting order, and the lanes' searches run in step so that their chains
// of additions overlap. 8-bit samples are their own bins: a level's kernel
// finds the medians of a group of them whole, through histograms. Deeper
// samples first have the values of the lanes' windows (and their centres)
// ranked, and the ranks serve as bins: the same pools in the same order,
// with the values between them, which no window sample holds, left out.
// Where a group of eight windows holds at most 256 values, their ranks (the
// count of values below each) go through the same histogram kernel as
// 8-bit samples (or, in wide windows whose values span fewer than 256, the
// values' distances from the lowest, which need no counting); wider windows
// are searched along the values' stable order, four outputs at a time. An
// empty bin adds +0.0 to a running sum of non-negative weights, which leaves
// it unchanged, so the search gives what a histogram of every value,
// searched from value 0, gives. Outputs whose windows leave the plane's
// columns go one at a time.

#include "estimators/median/median_plane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/median/group_counts.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_weight_group.h"
#include "estimators/median/ordered_search.h"
#include "estimators/plane_walk.h"
#include "estimators/median/value_ranks.h"

namespace lisselmark {

namespace {

// `count` 16-bit samples as readSample reads them (at most peak), in 16-bit
// lanes throughout: so the baseline's copy vectorises (through ints it
// widens every lane and back).
void readSamples(const std::uint16_t* from, int count, int peak, std::uint16_t* to) {
    const std::uint16_t most = static_cast<std::uint16_t>(peak);
    for (int u = 0; u < count; ++u) to[u] = from[u] < most ? from[u] : most;
}

// What both routines share: the outputs' centres, their weights one output
// at a time, the search limits and the store.
template <class Sample, bool D2>
class MedianRowsBase {
protected:
    MedianRowsBase(const PlaneJob<Sample>& job, bool centreWeighted, const MedianKernels& kernels)
        : job_(job), d_(job.weights.diameter), r_(d_ / 2), centreWeighted_(centreWeighted),
          bonus_(centreWeighted ? centreBonus(job.weights) : 0.0), kernels_(kernels),
          weights_(static_cast<std::size_t>(d_ * d_ * kMedianGroup + kernels.weightPadding) + 2, 0.0) {}

    static constexpr int form(bool interior) {
        return static_cast<int>(D2 ? (interior ? IndexForm::Mirrored : IndexForm::Doubled) : IndexForm::Plain);
    }

    int centreAt(int x, int y) const { return readSample(job_.reference.row(y)[x], job_.peak); }

    // The weights of output x as the walk forms them (into `weights`), its
    // half total and whether it is searched.
    template <bool Interior>
    void weighOne(int x, const RowSpan& span, double* weights, int (&centres)[1], double* halves, bool* active) {
        centres[0] = centreAt(x, span.y);
        double sums[1];
        windowWeights<Sample, D2, Interior, 1>(job_, x, span.y, centres, weights, sums);
        searchLimits(1, sums, halves, active);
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

    // A found median, or else the source sample.
    template <int Lanes>
    void store(int x, int y, const int* results, const bool* found) {
        for (int l = 0; l < Lanes; ++l) {
            Sample& out = job_.destination.row(y)[x + l];
            out = found[l] ? static_cast<Sample>(results[l]) : job_.source.row(y)[x + l];
        }
    }

    const PlaneJob<Sample>& job_;
    const int d_;
    const int r_;
    const bool centreWeighted_;
    const double bonus_;
    const MedianKernels& kernels_;
    // Lane l of window position p at p * kMedianGroup + l, a kernel's
    // padding, and (for the ranked routine) a +0.0 and the centre bonus.
    std::vector<double> weights_;
};

// 8-bit samples: groups of kByteMedianGroup outputs through the level's
// kernel, which does it all; the others one at a time through a histogram.
template <bool D2>
class ByteMedianRows : MedianRowsBase<std::uint8_t, D2> {
    using Base = MedianRowsBase<std::uint8_t, D2>;
    using Sample = std::uint8_t;

public:
    ByteMedianRows(const PlaneJob<std::uint8_t>& job, bool centreWeighted, const MedianKernels& kernels)
        : Base(job, centreWeighted, kernels), byteBonus_{centreWeighted, this->bonus_},
          byteBins_(kByteMedianBins, 0.0), bins_(kBins, 0.0) {}

    void run() { walkLaneGroups<kByteMedianGroup>(this->job_.source.width, this->job_.source.height, this->r_, *this); }

    // The lane walk's calls.
    void beginRow(const RowSpan& span) { span_ = span; }
    void endRow(const RowSpan&) {}

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        const int y = span.y;
        if constexpr (Lanes == kByteMedianGroup) {
            int centres[kByteMedianGroup];
            for (int l = 0; l < kByteMedianGroup; ++l) centres[l] = this->job_.reference.row(y)[x + l];
            int results[kByteMedianGroup];
            const unsigned found = this->kernels_.byteMedians[this->form(Interior)](
                medianWeightGroup<kByteMedianGroup>(this->job_, x, span, centres, Interior), byteBonus_,
                byteBins_.data(), results);
            bool foundEach[kByteMedianGroup];
            for (int l = 0; l < kByteMedianGroup; ++l) foundEach[l] = (found >> l & 1u) != 0;
            this->template store<kByteMedianGroup>(x, y, results, foundEach);
        } else {
            static_assert(Lanes == 1, "8-bit outputs go in whole groups or one at a time");
            int centres[1], results[1];
            double halves[1];
            bool active[1], found[1];
            this->template weighOne<Interior>(x, span, this->weights_.data(), centres, halves, active);
            median(x, centres, halves, active, results, found);
            this->template store<1>(x, y, results, found);
        }
    }

private:
    static constexpr int kBins = 256;

    // The median of output x through a histogram, filled in visiting order
    // and searched from its window's lowest bin. Only the bins from the
    // lowest to the highest (the centre's included) need clearing
    // afterwards. An inactive output is filled and cleared too, but not
    // searched.
    void median(int x, const int* centres, const double* halves, const bool* active, int* results, bool* found) {
        constexpr int Lanes = 1;
        int lowest[Lanes], highest[Lanes];
        const int x0 = std::max(0, x - this->r_), x1 = std::min(this->job_.source.width - 1, x + this->r_);
        double* bins[Lanes];
        for (int l = 0; l < Lanes; ++l) {
            bins[l] = bins_.data();
            lowest[l] = highest[l] = centres[l];
        }
        for (int k = 0; k < this->span_.rows; ++k) {
            const double* rowWeights =
                this->weights_.data() + static_cast<std::ptrdiff_t>((this->span_.firstRow + k) * this->d_ + x0 - x + this->r_) * Lanes;
            const Sample* row = this->job_.source.row(this->span_.firstY + k) + x0;
            for (int c = 0; c <= x1 - x0; ++c) {
                const double* w = rowWeights + static_cast<std::ptrdiff_t>(c) * Lanes;
                for (int l = 0; l < Lanes; ++l) {
                    const int bin = row[c + l];
                    bins[l][bin] = bins[l][bin] + w[l];
                    lowest[l] = std::min(lowest[l], bin);
                    highest[l] = std::max(highest[l], bin);
                }
            }
        }
        if (this->centreWeighted_)
            for (int l = 0; l < Lanes; ++l) bins[l][centres[l]] = bins[l][centres[l]] + this->bonus_;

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
        std::fill(bins[0] + lowest[0], bins[0] + highest[0] + 1, 0.0);
    }

    const MedianBonus byteBonus_;
    std::vector<double> byteBins_;  // the kernel's interleaved histograms
    std::vector<double> bins_;      // one output's histogram
    RowSpan span_;                  // the current output row's
};

// Deeper samples, ranked: groups of kMedianGroup outputs (two at a time
// where the level pairs them), the others one at a time.
template <bool D2>
class RankedMedianRows : MedianRowsBase<std::uint16_t, D2> {
    using Base = MedianRowsBase<std::uint16_t, D2>;
    using Sample = std::uint16_t;
    using Base::bonus_;
    using Base::centreAt;
    using Base::centreWeighted_;
    using Base::d_;
    using Base::job_;
    using Base::kernels_;
    using Base::r_;
    using Base::weights_;

public:
    RankedMedianRows(const PlaneJob<Sample>& job, bool centreWeighted, const MedianKernels& kernels)
        : Base(job, centreWeighted, kernels), zeroSlot_(static_cast<int>(weights_.size()) - 2),
          bonusSlot_(zeroSlot_ + 1), keyPadding_(kernels.countPadding),
          keys_{KeyOrder(keyCapacity(), keyPadding_), KeyOrder(keyCapacity(), keyPadding_)},
          binsRanks_(keyCountOf(kByteMedianGroup) <= std::min(kRankedBins, kernels.histogramRanksAtMost)),
          byteBonus_{centreWeighted, bonus_},
          counts_(d_, job.source.width, keyCapacity(), keyPadding_, binsRanks_ && d_ >= kernels.slideCountsFrom,
                  {kernels.countValuesBelow, kernels.slideValuesBelow, kernels.binsFromCounts}) {
        weights_[static_cast<std::size_t>(bonusSlot_)] = bonus_;
        if (binsRanks_) {
            rankBins_.assign(2 * kByteMedianBins, 0.0);
            for (std::vector<std::uint8_t>& ranks : groupRanks_)
                ranks.assign(static_cast<std::size_t>(keyCapacity() + kRankReadPast), 0);
        }
        if (kernels.pairsGroups) {
            pairWeights_ = weights_;
            slotSize_ = static_cast<std::size_t>(keyCapacity() + keyPadding_);
            slidRow_.assign(static_cast<std::size_t>(job.source.width / kMedianGroup + 1), -1);
            slidRanks_.assign(slidRow_.size() * slotSize_, 0);
            dropped_.assign(static_cast<std::size_t>(d_ + kMedianGroup - 1), 0);
        }
    }

    // Where the ranks of a group of kByteMedianGroup windows fit the bins,
    // such groups go through histograms of their ranks.
    void run() {
        if (binsRanks_)
            walkLaneGroups<kByteMedianGroup>(job_.source.width, job_.source.height, r_, *this);
        else
            walkLaneGroups<kMedianGroup>(job_.source.width, job_.source.height, r_, *this);
    }

    // The lane walk's calls.
    void beginRow(const RowSpan& span) {
        span_ = span;
        pairedGroup_ = -1;
    }
    void endRow(const RowSpan&) {}

    template <bool Interior, int Lanes>
    void outputs(int x, const RowSpan& span) {
        if constexpr (Lanes == kByteMedianGroup) {
            if (x == pairedGroup_) return;  // searched with the group before it
            const bool paired = kernels_.pairsGroups && x + 2 * kByteMedianGroup <= job_.source.width - r_;
            binnedByRank<Interior>(x, span, paired ? 2 : 1);
            if (paired) pairedGroup_ = x + kByteMedianGroup;
        } else {
            if constexpr (Lanes == kMedianGroup) {
                if (x == pairedGroup_) return;  // searched with the group before it
                // Two neighbouring groups searched together overlap their chains of additions.
                if (kernels_.pairsGroups && x + 2 * kMedianGroup <= job_.source.width - r_) {
                    rankedPair<Interior>(x, span);
                    pairedGroup_ = x + kMedianGroup;
                    return;
                }
            }
            int centres[Lanes];
            double halves[Lanes];
            bool active[Lanes];
            weigh<Interior, Lanes>(x, span, weights_.data(), centres, halves, active);
            int results[Lanes];
            bool found[Lanes];
            rankedMedians<Lanes>(x, centres, halves, active, results, found);
            this->template store<Lanes>(x, span.y, results, found);
        }
    }

private:
    // The centres, weights (into `weights`), halves of the totals and
    // activity of outputs x to x + Lanes - 1.
    template <bool Interior, int Lanes>
    void weigh(int x, const RowSpan& span, double* weights, int (&centres)[Lanes], double* halves, bool* active) {
        if constexpr (Lanes == 1) {
            this->template weighOne<Interior>(x, span, weights, centres, halves, active);
        } else {
            for (int l = 0; l < Lanes; ++l) centres[l] = centreAt(x + l, span.y);
            double sums[Lanes];
            int lowest[Lanes], highest[Lanes];  // 8-bit only
            kernels_.weights16[this->form(Interior)](medianWeightGroup(job_, x, span, centres, Interior), weights, sums,
                                                     lowest, highest);
            this->searchLimits(Lanes, sums, halves, active);
        }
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
        keys_[0].rank(ordered.count, kernels_.rankValues, kernels_.rankedAtMost);
        keys_[0].place();
        unsigned searching = 0;
        for (int l = 0; l < Lanes; ++l)
            if (active[l]) searching |= 1u << l;
        // The searches read a whole group's halves, even for a single output.
        double groupHalves[kMedianGroup] = {};
        for (int l = 0; l < Lanes; ++l) groupHalves[l] = halves[l];
        std::uint16_t at[kMedianGroup] = {};
        const unsigned hits = kernels_.searchOrdered(ordered, groupHalves, searching, at);
        for (int l = 0; l < Lanes; ++l) {
            found[l] = (hits >> l & 1u) != 0;
            results[l] = at[l];
        }
    }

    // The medians of `groups` groups of kByteMedianGroup outputs from x
    // (inside the plane's columns) through the level's histogram kernel,
    // binned by the ranks of the values of their windows' samples (and
    // centres); two groups are searched side by side.
    template <bool Interior>
    void binnedByRank(int x, const RowSpan& span, int groups) {
        constexpr int G = kByteMedianGroup;
        const int width = d_ + G - 1;
        const int windowKeys = span.rows * width;
        const int count = windowKeys + (centreWeighted_ ? G : 0);
        GroupRanks groupRanks[2];
        // Group h's window, its keys and ranks written; the groups are made
        // whole, as an array of them would first be cleared.
        const auto prepare = [&](int h) {
            const int first = x + h * G;
            int centres[G];
            for (int l = 0; l < G; ++l) centres[l] = centreAt(first + l, span.y);
            std::uint16_t* values = keys_[h].values();
            for (int k = 0; k < span.rows; ++k) {
                const Sample* row = job_.source.row(span.firstY + k) + (first - r_);
                std::uint16_t* to = values + static_cast<std::ptrdiff_t>(k) * width;
                readSamples(row, width, job_.peak, to);
            }
            if (centreWeighted_)
                for (int l = 0; l < G; ++l) values[windowKeys + l] = static_cast<std::uint16_t>(centres[l]);
            std::uint8_t* ranks = groupRanks_[h].data();
            int bins = count;
            lowestValue_[h] = d_ >= kernels_.lowestBinsFrom ? kernels_.binsFromLowest(values, count, ranks, &bins) : -1;
            // A group binned by distance keeps no counts for the next row,
            // which then counts afresh.
            if (lowestValue_[h] < 0) {
                counts_.bin(first, span, width, count, values, ranks, valueOfRank_[h], [&](std::uint16_t* dropped) {
                    const Sample* row = job_.source.row(span.firstY - 1) + (first - r_);
                    readSamples(row, width, job_.peak, dropped);
                });
            }
            groupRanks[h].window = ranks;
            groupRanks[h].width = width;
            groupRanks[h].bins = bins;
            if (centreWeighted_)
                for (int l = 0; l < G; ++l) groupRanks[h].centres[l] = ranks[windowKeys + l];
            // The kernel reads the values as read here: row k of the windows
            // at values[k * width], its mirrored partner row at values[(rows
            // - 1 - k) * width] (interior windows have all their rows).
            MedianWeightGroup<Sample, G> group = medianWeightGroup<G>(job_, first, span, centres, Interior);
            group.window = values;
            group.stride = width;
            if (Interior) group.mirror = values + static_cast<std::ptrdiff_t>(span.rows - 1) * width + 2 * r_;
            return group;
        };
        const MedianWeightGroup<Sample, G> first = prepare(0);
        const MedianWeightGroup<Sample, G> group[2] = {first, groups == 2 ? prepare(1) : first};
        int found[2 * G];
        const unsigned hits = kernels_.rankedMedians[this->form(Interior)](group, groupRanks, groups, byteBonus_,
                                                                          rankBins_.data(), found);
        for (int h = 0; h < groups; ++h) {
            int results[G];
            bool foundEach[G];
            for (int l = 0; l < G; ++l) {
                foundEach[l] = (hits >> (h * G + l) & 1u) != 0;
                const int bin = found[h * G + l];
                results[l] = !foundEach[l] ? 0 : lowestValue_[h] >= 0 ? lowestValue_[h] + bin : valueOfRank_[h][bin];
            }
            this->template store<G>(x + h * G, span.y, results, foundEach);
        }
    }

    // The groups x and x + kMedianGroup, both inside the plane's columns,
    // searched side by side.
    template <bool Interior>
    void rankedPair(int x, const RowSpan& span) {
        constexpr int G = kMedianGroup;
        int centres[2][G];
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
        int pairCentres[2 * G];
        for (int l = 0; l < 2 * G; ++l) pairCentres[l] = centres[l / G][l % G];
        double* const to[2] = {weights_.data(), pairWeights_.data()};
        double sums[2 * G];
        kernels_.pairWeights16[this->form(Interior)](medianWeightGroup<2 * G>(job_, x, span, pairCentres, Interior), to,
                                                     sums);
        this->searchLimits(2 * G, sums, halves, active);
        for (int g = 0; g < 2; ++g) rankGroup(x + g * G, span, d_ + G - 1, ordered[g].count, keys_[g]);
        for (int g = 0; g < 2; ++g) keys_[g].place();
        for (int l = 0; l < 2 * G; ++l)
            if (active[l]) searching |= 1u << l;
        std::uint16_t at[2 * G] = {};
        const unsigned hits = kernels_.searchOrderedPair(ordered, halves, searching, at);
        int results[2 * G];
        bool found[2 * G];
        for (int l = 0; l < 2 * G; ++l) {
            found[l] = (hits >> l & 1u) != 0;
            results[l] = at[l];
        }
        this->template store<2 * G>(x, span.y, results, found);
    }

    // Ranks the keys of the group x (inside the plane's columns, its
    // windows `width` columns together) written row by row, then any
    // centres. Where the group's window has all its rows, its ranks among
    // its own samples are kept for the next row, which slides them down by
    // one row where it can: the kept samples keep their order.
    void rankGroup(int x, const RowSpan& span, int width, int count, KeyOrder& keys) {
        const int windowKeys = span.rows * width;
        const std::size_t slot = static_cast<std::size_t>((x - r_) / kMedianGroup);
        const bool kept = span.rows == d_ && d_ >= kernels_.slideRanksFrom && windowKeys <= kernels_.rankedAtMost &&
                          width <= kernels_.slideWidest && slot < slidRow_.size();
        if (!kept) {
            if (slot < slidRow_.size()) slidRow_[slot] = -1;
            return keys.rank(count, kernels_.rankValues, kernels_.rankedAtMost);
        }
        std::uint16_t* windowRanks = slidRanks_.data() + slot * slotSize_;
        const std::uint16_t* values = keys.values();
        if (slidRow_[slot] == span.y - 1) {
            const Sample* row = job_.source.row(span.firstY - 1) + (x - r_);
            readSamples(row, width, job_.peak, dropped_.data());
            kernels_.slideRanks(values, width, d_, dropped_.data(), windowRanks);
        } else {
            kernels_.rankValues(values, windowKeys, windowRanks);
        }
        slidRow_[slot] = span.y;
        kernels_.addCentreRanks(values, windowKeys, count - windowKeys, windowRanks, keys.ranks());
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
            readSamples(row, width, peak, to);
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

    // The most keys of a group of `lanes` outputs, and room for any group's.
    int keyCountOf(int lanes) const { return d_ * (d_ + lanes - 1) + lanes; }
    int keyCapacity() const { return keyCountOf(kByteMedianGroup); }
    static constexpr int kRankReadPast = 64;  // GroupRanks' room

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
    const int zeroSlot_;  // in weights_: a +0.0 and, after it, the centre bonus
    const int bonusSlot_;
    const int keyPadding_;
    std::vector<double> pairWeights_;  // the second group's of a pair, laid out as weights_
    KeyOrder keys_[2];                 // a group's, a pair's second group's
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
    // Groups of kByteMedianGroup binned by rank (two at a time where the
    // level pairs groups): whether, the kernel's histograms, and per group
    // the ranks of its keys and the value of each rank.
    const bool binsRanks_;
    const MedianBonus byteBonus_;
    GroupCounts<std::uint16_t> counts_;  // the groups' bins
    std::vector<double> rankBins_;
    std::vector<std::uint8_t> groupRanks_[2];
    std::uint16_t valueOfRank_[2][kRankedBins] = {};
    int lowestValue_[2] = {-1, -1};  // a group's bins' lowest value, or -1: its bins are counts
};

}  // namespace

template <class Sample, bool D2>
void MedianPlanes::filterPlane(const PlaneJob<Sample>& job) const {
    if constexpr (std::is_same_v<Sample, std::uint8_t>)
        ByteMedianRows<D2>(job, centreWeighted_, kernels_).run();
    else
        RankedMedianRows<D2>(job, centreWeighted_, kernels_).run();
}

template void MedianPlanes::filterPlane<std::uint8_t, false>(const PlaneJob<std::uint8_t>&) const;
template void MedianPlanes::filterPlane<std::uint8_t, true>(const PlaneJob<std::uint8_t>&) const;
template void MedianPlanes::filterPlane<std::uint16_t, false>(const PlaneJob<std::uint16_t>&) const;
template void MedianPlanes::filterPlane<std::uint16_t, true>(const PlaneJob<std::uint16_t>&) const;

}  // namespace lisselmark
