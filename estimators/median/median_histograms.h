// The medians' interleaved histograms of kByteMedianGroup outputs, as the
// level kernels fill and search them (median_byte_kernels.cpp for integer
// samples, float_median_rank_kernels.cpp for floats); only for sources
// compiled once per vector level.
//
// Bin v of lane l lies at v * kGroup + l, so that one vector holds bin v of
// every lane. The searches run from the groups' lowest bin to their highest
// (centres included); the bins of a lane outside its own window's values
// are empty and add +0.0, which leaves a running sum of non-negative weights
// as it is, so every lane stops where its own search from value 0 stops.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_HISTOGRAMS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_HISTOGRAMS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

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

// The places of ranked groups.
[[gnu::always_inline]] inline void rankedPlaces(const GroupRanks* ranks, int groupCount, BinPlaces* places) {
    for (int h = 0; h < groupCount; ++h) {
        places[h].window = ranks[h].window;
        places[h].stride = ranks[h].width;
        places[h].bins = ranks[h].bins;
        for (int l = 0; l < kGroup; ++l) places[h].centres[l] = ranks[h].centres[l];
    }
}

// The lowest and the highest of the group's window samples and centres.
struct ValueRange {
    int lowest = 0;
    int highest = 0;
};

// One vector's weights w (lanes first to first + kLanes - 1 of the group),
// each added to its lane's bin, binOf[lane].
[[gnu::always_inline]] inline void addToBins(double* bins, const unsigned* binOf, int first, Doubles w) {
    for (int l = 0; l < kLanes; ++l) {
        const int lane = first + l;
        double& bin = bins[static_cast<std::ptrdiff_t>(binOf[lane]) * kGroup + lane];
        bin = bin + laneOf(w, l);
    }
}

// The searches of the lanes set in `searching` of Groups groups side by
// side (lane l of group g at g * kGroup + l of halves, searching, medians
// and the bits returned; its bins at bins[g]), from bin `range.lowest` on:
// each adds its bins to a running sum from 0.0 and stops at the first value
// at which the sum exceeds its half. Returns the lanes that stopped, and
// leaves the range's bins cleared. Several groups overlap their chains of
// additions.
template <int Groups>
unsigned searchBins(double* const* bins, ValueRange range, const double* halves, unsigned searching, int* medians) {
    constexpr int V = Groups * kVectors;
    constexpr int kStepsPerTest = 4;
    Doubles half[V], running[V], past[V];
    for (int v = 0; v < V; ++v) {
        running[v] = zeros();
        past[v] = zeros();
        half[v] = load(halves + v * kLanes);
    }
    // The running sums of the lanes searched only grow (every bin holds a
    // sum of non-negative weights, their totals are finite), so a lane
    // stops at the bin after those at which its sum is at most its half:
    // counting the bins searched at which it is past its half finds it
    // (one masked addition a bin), and the loop need only test every few
    // bins whether all lanes have stopped (the bins after that add to sums
    // already past their halves).
    const auto stopped = [&] {
        unsigned done = 0;
        for (int v = 0; v < V; ++v) done |= laneBits(greater(running[v], half[v])) << (v * kLanes);
        return done & searching;
    };
    std::ptrdiff_t at = static_cast<std::ptrdiff_t>(range.lowest) * kGroup;
    const Doubles one = splat(1.0);
    const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(range.highest + 1) * kGroup;
    // The groups' bins in locals: the vector stores below may alias any
    // memory, so pointers read through `bins` would be read again each bin.
    double* groupBins[Groups];
    for (int h = 0; h < Groups; ++h) groupBins[h] = bins[h];
    // Each bin searched is cleared as it is read, while the additions'
    // chain leaves the stores idle; the rest of the range afterwards.
    while (at < end) {
        for (int step = 0; step < kStepsPerTest && at < end; ++step, at += kGroup)
            for (int v = 0; v < V; ++v) {
                double* bin = groupBins[v / kVectors] + at + (v % kVectors) * kLanes;
                running[v] = running[v] + load(bin);
                store(bin, zeros());
                past[v] = addWhere(greater(running[v], half[v]), past[v], one);
            }
        if (stopped() == searching) break;
    }
    for (int h = 0; h < Groups; ++h)
        for (std::ptrdiff_t rest = at; rest < end; rest += kGroup)
            for (int v = 0; v < kVectors; ++v) store(groupBins[h] + rest + v * kLanes, zeros());
    const int searched = static_cast<int>(at / kGroup) - range.lowest;
    for (int v = 0; v < V; ++v)
        for (int l = 0; l < kLanes; ++l)
            medians[v * kLanes + l] = range.lowest + searched - static_cast<int>(laneOf(past[v], l));
    return stopped();
}

// The medians of Groups groups, each with its own bins (kByteMedianBins
// doubles each, from `bins` on): filled one after the other by fill(h,
// bins, sums) (the weight sums of group h's lanes; it returns the range of
// bins used), searched side by side and cleared by the search.
template <int Groups, class Fill>
[[gnu::always_inline]] inline unsigned binnedMedians(Fill fill, const BinPlaces* places, const MedianBonus& bonus,
                                                     double* bins, int* medians) {
    double sums[Groups * kGroup];
    double* groupBins[Groups];
    ValueRange range{255, 0};
    for (int h = 0; h < Groups; ++h) {
        groupBins[h] = bins + static_cast<std::ptrdiff_t>(h) * kByteMedianBins;
        const ValueRange own = fill(h, groupBins[h], sums + h * kGroup);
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

}  // namespace

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
