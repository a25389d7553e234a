// The medians of kByteMedianGroup neighbouring outputs in one kernel,
// compiled once per vector level: their weights, histograms, searches and
// clearing. 8-bit samples are their own bins; deeper ones are binned by the
// dense ranks of their values (GroupRanks), which order the bins as the
// values order and leave out only values no sample holds.
//
// The weights and sums are those of the scalar routine (each lane the same
// samples in the same order, the same products, its sum in visiting order).
// The group's histograms are interleaved, bin v of lane l at v * kGroup + l, so
// that one vector holds bin v of every lane: each window sample's weight
// goes straight into its lane's bin, and the searches advance all lanes with
// one load and one addition per bin. They run from the group's lowest bin
// to its highest (centres included); the bins of a lane outside its own
// window's values are empty and add +0.0, which leaves a running sum of
// non-negative weights as it is, so every lane stops where its own search
// from value 0 stops.
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "estimators/median/median_group_samples.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_level_kernels.h"
#include "estimators/output_limits.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

constexpr int kGroup = kByteMedianGroup;
constexpr int kVectors = kGroup / kLanes;  // per window position
static_assert(kGroup % kLanes == 0, "a group fills whole vectors");

template <class Sample>
using Group = MedianWeightGroup<Sample, kGroup>;

// Each sample's bin: row k, column u of the group's windows at
// window[k * stride + u], and each lane's centre's.
struct BinPlaces {
    const std::uint8_t* window = nullptr;
    std::ptrdiff_t stride = 0;
    int bins = 0;  // ranked: the bins used are 0 to bins - 1
    std::uint8_t centres[kGroup + 4] = {};
};

// The lowest and the highest of the group's window samples and centres.
struct ValueRange {
    int lowest = 0;
    int highest = 0;
};

// Forms the weights of the group's windows and adds each to its lane's bin
// in visiting order; gives each lane's weight sum and the group's range.
template <IndexForm Form, int FixedD, class Sample>
ValueRange fillBins(const Group<Sample>& g, const BinPlaces& places, double* bins, double* sums) {
    const int d = FixedD ? FixedD : g.diameter;
    constexpr int kHighestBin = 255;
    // Lowest bin and the highest bin's distance from the top, per lane (the
    // layer has a minimum only), from the centres' on.
    Ints low[kVectors], flippedHigh[kVectors];
    const Ints topInts = splatInt(kHighestBin);
    for (int v = 0; v < kVectors; ++v) {
        low[v] = loadSamples(places.centres + v * kLanes);
        flippedHigh[v] = topInts - low[v];
    }

    // The intensity table is symmetric, so entry c - n is entry n - c, that
    // is base[n] with base = centre entry - c; likewise base[2n] or base[n + m]
    // with base = centre entry - 2c.
    const double* base[kVectors][kLanes];
    for (int v = 0; v < kVectors; ++v)
        for (int l = 0; l < kLanes; ++l) {
            const int c = g.centres[v * kLanes + l];
            base[v][l] = g.diffCentre - (Form == IndexForm::Plain ? c : c + c);
        }
    Doubles sum[kVectors];
    for (int v = 0; v < kVectors; ++v) sum[v] = zeros();

    constexpr bool kOwnBins = sizeof(Sample) == 1;  // 8-bit samples are their own bins
    const unsigned peak = static_cast<unsigned>(g.peak);
    const Sample* row = g.window;
    const Sample* mirror = g.mirror;
    const std::uint8_t* binRow = places.window;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    for (int k = 0; k < g.rows; ++k) {
        for (int j = 0; j < d; ++j) {
            unsigned own[kGroup], index[kGroup], binOf[kGroup];
            // Ranked groups read their values as the walk read them.
            readGroupSamples<Sample, kGroup, kOwnBins>(row + j, peak, own);
            if constexpr (kOwnBins)
                for (int l = 0; l < kGroup; ++l) binOf[l] = own[l];
            else
                readGroupSamples(binRow + j, 0, binOf);
            for (int l = 0; l < kGroup; ++l) index[l] = own[l];
            if constexpr (Form == IndexForm::Doubled) {
                for (int l = 0; l < kGroup; ++l) index[l] += own[l];
            } else if constexpr (Form == IndexForm::Mirrored) {
                unsigned partners[kGroup];
                readGroupSamples<Sample, kGroup, kOwnBins>(mirror - j, peak, partners);
                for (int l = 0; l < kGroup; ++l) index[l] += partners[l];
            }
            const Doubles s = splat(spatialRow[j]);
            for (int v = 0; v < kVectors; ++v) {
                if constexpr (kOwnBins) {
                    const Ints n = loadSamples(binRow + j + v * kLanes);
                    low[v] = minUnsigned(low[v], n);
                    flippedHigh[v] = minUnsigned(flippedHigh[v], topInts - n);
                }
                const Doubles w = s * lookupEach(base[v], index + v * kLanes);
                sum[v] = sum[v] + w;
                for (int l = 0; l < kLanes; ++l) {
                    const int lane = v * kLanes + l;
                    double& bin = bins[static_cast<std::ptrdiff_t>(binOf[lane]) * kGroup + lane];
                    bin = bin + laneOf(w, l);
                }
            }
        }
        row += g.stride;
        binRow += places.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    if constexpr (!kOwnBins) {
        // Ranks: the group's lowest value has rank 0.
        for (int v = 0; v < kVectors; ++v)
            for (int l = 0; l < kLanes; ++l) sums[v * kLanes + l] = laneOf(sum[v], l);
        return ValueRange{0, places.bins - 1};
    }
    ValueRange range{kHighestBin, 0};
    for (int v = 0; v < kVectors; ++v) {
        std::uint8_t lows[kLanes + 4], highs[kLanes + 4];
        storeSamples(lows, low[v]);
        storeSamples(highs, topInts - flippedHigh[v]);
        for (int l = 0; l < kLanes; ++l) {
            sums[v * kLanes + l] = laneOf(sum[v], l);
            range.lowest = lows[l] < range.lowest ? lows[l] : range.lowest;
            range.highest = highs[l] > range.highest ? highs[l] : range.highest;
        }
    }
    return range;
}

// The searches of the lanes set in `searching` of Groups groups side by
// side (lane l of group g at g * kGroup + l of halves, searching, medians
// and the bits returned; its bins at bins[g]), from bin `range.lowest` on:
// each adds its bins to a running sum from 0.0 and stops at the first value
// at which the sum exceeds its half. Returns the lanes that stopped, and
// leaves the range's bins cleared. A lane that stops only marks the value it
// stopped at, so the loop branches once per value, on whether every lane has
// stopped. Several groups overlap their chains of additions.
template <int Groups>
unsigned searchBins(double* const* bins, ValueRange range, const double* halves, unsigned searching, int* medians) {
    constexpr int V = Groups * kVectors;
    Doubles half[V], running[V], stoppedAt[V];
    Mask stopped[V];
    for (int v = 0; v < V; ++v) {
        running[v] = zeros();
        stoppedAt[v] = zeros();
        half[v] = load(halves + v * kLanes);
        stopped[v] = greater(zeros(), splat(1.0));  // none
    }
    unsigned done = 0;
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(range.lowest) * kGroup;
    Doubles value = splat(static_cast<double>(range.lowest));
    const Doubles one = splat(1.0);
    const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(range.highest + 1) * kGroup;
    // Each bin searched is cleared as it is read, while the additions'
    // chain leaves the stores idle; the rest of the range afterwards.
    for (; at < end; at += kGroup) {
        done = 0;
        for (int v = 0; v < V; ++v) {
            double* bin = bins[v / kVectors] + at + (v % kVectors) * kLanes;
            running[v] = running[v] + load(bin);
            store(bin, zeros());
            const Mask above = greater(running[v], half[v]);
            stoppedAt[v] = select(without(above, stopped[v]), value, stoppedAt[v]);
            stopped[v] = either(stopped[v], above);
            done |= laneBits(stopped[v]) << (v * kLanes);
        }
        if ((done & searching) == searching) {
            at += kGroup;
            break;
        }
        value = value + one;
    }
    for (int h = 0; h < Groups; ++h)
        for (std::ptrdiff_t rest = at; rest < end; rest += kGroup)
            for (int v = 0; v < kVectors; ++v) store(bins[h] + rest + v * kLanes, zeros());
    for (int v = 0; v < V; ++v)
        for (int l = 0; l < kLanes; ++l) medians[v * kLanes + l] = static_cast<int>(laneOf(stoppedAt[v], l));
    return done & searching;
}

// The medians of Groups groups, each with its own bins (kByteMedianBins
// doubles each, from `bins` on): filled one after the other, searched side
// by side and cleared by the search.
template <IndexForm Form, int FixedD, int Groups, class Sample>
unsigned groupMedians(const Group<Sample>* groups, const BinPlaces* places, const MedianBonus& bonus, double* bins,
                      int* medians) {
    double sums[Groups * kGroup];
    double* groupBins[Groups];
    ValueRange range{255, 0};
    for (int h = 0; h < Groups; ++h) {
        groupBins[h] = bins + static_cast<std::ptrdiff_t>(h) * kByteMedianBins;
        const ValueRange own = fillBins<Form, FixedD>(groups[h], places[h], groupBins[h], sums + h * kGroup);
        range.lowest = own.lowest < range.lowest ? own.lowest : range.lowest;
        range.highest = own.highest > range.highest ? own.highest : range.highest;
    }
    alignas(64) double halves[Groups * kGroup];
    unsigned searching = 0;
    for (int h = 0; h < Groups; ++h)
        for (int l = 0; l < kGroup; ++l) {
            const int lane = h * kGroup + l;
            double total = sums[lane];
            if (bonus.centreWeighted) {
                double& bin = groupBins[h][static_cast<std::ptrdiff_t>(places[h].centres[l]) * kGroup + l];
                bin = bin + bonus.weight;
                total = total + bonus.weight;
            }
            if (sums[lane] >= kWeightSumFloor && std::isfinite(total)) searching |= 1u << lane;
            halves[lane] = total * 0.5;
        }
    // Bins outside a group's own range are empty and add +0.0.
    return searchBins<Groups>(groupBins, range, halves, searching, medians);
}

// The common diameters get a window whose size the compiler knows.
template <IndexForm Form, int Groups, class Sample>
unsigned mediansOf(const Group<Sample>* groups, const BinPlaces* places, const MedianBonus& bonus, double* bins,
                   int* medians) {
    switch (groups[0].diameter) {
    case 3: return groupMedians<Form, 3, Groups>(groups, places, bonus, bins, medians);
    case 5: return groupMedians<Form, 5, Groups>(groups, places, bonus, bins, medians);
    case 7: return groupMedians<Form, 7, Groups>(groups, places, bonus, bins, medians);
    case 9: return groupMedians<Form, 9, Groups>(groups, places, bonus, bins, medians);
    default: return groupMedians<Form, 0, Groups>(groups, places, bonus, bins, medians);
    }
}

}  // namespace

template <IndexForm Form>
unsigned byteGroupMedians(const Group<std::uint8_t>& g, const MedianBonus& bonus, double* bins, int* medians) {
    BinPlaces places;
    places.window = g.window;
    places.stride = g.stride;
    for (int l = 0; l < kGroup; ++l) places.centres[l] = static_cast<std::uint8_t>(g.centres[l]);
    return mediansOf<Form, 1>(&g, &places, bonus, bins, medians);
}

template <IndexForm Form>
unsigned rankedGroupMedians(const Group<std::uint16_t>* groups, const GroupRanks* ranks, int groupCount,
                            const MedianBonus& bonus, double* bins, int* medians) {
    BinPlaces places[2];
    for (int h = 0; h < groupCount; ++h) {
        places[h].window = ranks[h].window;
        places[h].stride = ranks[h].width;
        places[h].bins = ranks[h].bins;
        for (int l = 0; l < kGroup; ++l) places[h].centres[l] = ranks[h].centres[l];
    }
    return groupCount == 2 ? mediansOf<Form, 2>(groups, places, bonus, bins, medians)
                           : mediansOf<Form, 1>(groups, places, bonus, bins, medians);
}

#define LM_GROUP_MEDIANS(Form)                                                                                    \
    template unsigned byteGroupMedians<IndexForm::Form>(const Group<std::uint8_t>&, const MedianBonus&, double*,  \
                                                        int*);                                                    \
    template unsigned rankedGroupMedians<IndexForm::Form>(const Group<std::uint16_t>*, const GroupRanks*, int,    \
                                                          const MedianBonus&, double*, int*);
LM_GROUP_MEDIANS(Plain)
LM_GROUP_MEDIANS(Doubled)
LM_GROUP_MEDIANS(Mirrored)
#undef LM_GROUP_MEDIANS

}  // namespace lisselmark::LISSELMARK_LEVEL
