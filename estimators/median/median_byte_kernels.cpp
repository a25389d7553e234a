// The medians of kByteMedianGroup neighbouring integer outputs in one
// kernel, compiled once per vector level: their weights, histograms
// (median_histograms.h), searches and clearing. 8-bit samples are their own
// bins; deeper ones are binned by the ranks of their values (GroupRanks),
// which order the bins as the values order and leave out only values no
// sample holds.
//
// The weights and sums are those of the scalar routine (each lane the same
// samples in the same order, the same products, its sum in visiting order),
// each weight going straight into its lane's bin.
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "estimators/median/median_group_samples.h"
#include "estimators/median/median_histograms.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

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
                    const Ints n = loadSamples(row + j + v * kLanes);
                    low[v] = minUnsigned(low[v], n);
                    flippedHigh[v] = minUnsigned(flippedHigh[v], topInts - n);
                }
                const Doubles w = s * lookupEach(base[v], index + v * kLanes);
                sum[v] = sum[v] + w;
                addToBins(bins, binOf, v * kLanes, w);
            }
        }
        row += g.stride;
        if constexpr (!kOwnBins) binRow += places.stride;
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

// The common diameters get a window whose size the compiler knows.
template <IndexForm Form, int Groups, class Sample>
unsigned mediansOf(const Group<Sample>* groups, const BinPlaces* places, const MedianBonus& bonus, double* bins,
                   int* medians) {
    const auto fixed = [&](auto d) {
        return binnedMedians<Groups>(
            [&](int h, double* groupBins, double* sums) {
                return fillBins<Form, decltype(d)::value>(groups[h], places[h], groupBins, sums);
            },
            places, bonus, bins, medians);
    };
    switch (groups[0].diameter) {
    case 3: return fixed(std::integral_constant<int, 3>{});
    case 5: return fixed(std::integral_constant<int, 5>{});
    case 7: return fixed(std::integral_constant<int, 7>{});
    case 9: return fixed(std::integral_constant<int, 9>{});
    default: return fixed(std::integral_constant<int, 0>{});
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
    rankedPlaces(ranks, groupCount, places);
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
