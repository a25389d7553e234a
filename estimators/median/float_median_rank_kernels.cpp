// The float medians of kByteMedianGroup neighbouring outputs in one kernel,
// compiled once per vector level: the same histograms of ranks and searches
// as the deeper integer medians (median_histograms.h), with the weights of
// the float rule (float_median_weight_kernels.cpp says how they follow the
// scalar routine to the bit). A sample left out (not finite, or whose
// centre or mirrored partner is not) weighs +0.0 in its rank's bin, which
// changes nothing.
//
// Everything here lives in the level's namespace or has internal linkage,
// and no inline function of a shared header is called without being always
// inlined.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "estimators/median/median_group_samples.h"
#include "estimators/median/median_histograms.h"
#include "weights/float_lanes.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

using float_lanes::finite;
using float_lanes::sampleWeight;

// Without `CheckFinite` the caller knows that every sample the group reads
// is finite.
template <IndexForm Form, int FixedD, bool CheckFinite>
ValueRange fillFloatBins(const Group<float>& g, const BinPlaces& places, double* bins, double* sums) {
    const int d = FixedD ? FixedD : g.diameter;
    // The table's half range: peak, or 2 * peak for the d2 forms.
    const Doubles limit = splat(Form == IndexForm::Plain ? g.peak : 2.0 * g.peak);
    Doubles c[kVectors], twiceC[kVectors], sum[kVectors];
    Mask centreFinite[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        c[v] = loadFloats(g.centres + v * kLanes);
        twiceC[v] = c[v] + c[v];  // exact
        centreFinite[v] = finite(c[v]);
        sum[v] = zeros();
    }
    const float* row = g.window;
    const float* mirror = g.mirror;
    const std::uint8_t* binRow = places.window;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    for (int k = 0; k < g.rows; ++k) {
        for (int j = 0; j < d; ++j) {
            unsigned binOf[kGroup];
            readGroupSamples<std::uint8_t, kGroup, false>(binRow + j, 0, binOf);
            const Doubles s = splat(spatialRow[j]);
            for (int v = 0; v < kVectors; ++v) {
                const Doubles n = loadFloats(row + j + v * kLanes);
                Mask usable = centreFinite[v];
                const Doubles w = sampleWeight<Form, CheckFinite>(c[v], twiceC[v], n, mirror, v * kLanes - j, s,
                                                                  g.diffCentre, limit, usable);
                sum[v] = sum[v] + w;
                addToBins(bins, binOf, v * kLanes, w);
            }
        }
        row += g.stride;
        binRow += places.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    for (int v = 0; v < kVectors; ++v)
        for (int l = 0; l < kLanes; ++l) sums[v * kLanes + l] = laneOf(sum[v], l);
    return ValueRange{0, places.bins - 1};
}

// The common diameters get a window whose size the compiler knows.
template <IndexForm Form, bool CheckFinite, int Groups>
unsigned floatMediansOf(const Group<float>* groups, const BinPlaces* places, const MedianBonus& bonus, double* bins,
                        int* medians) {
    const auto fixed = [&](auto d) {
        return binnedMedians<Groups>(
            [&](int h, double* groupBins, double* sums) {
                return fillFloatBins<Form, decltype(d)::value, CheckFinite>(groups[h], places[h], groupBins, sums);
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

template <bool AllFinite, IndexForm Form>
unsigned floatRankedMedians(const Group<float>* groups, const GroupRanks* ranks, int groupCount,
                            const MedianBonus& bonus, double* bins, int* medians) {
    BinPlaces places[2];
    rankedPlaces(ranks, groupCount, places);
    return groupCount == 2 ? floatMediansOf<Form, !AllFinite, 2>(groups, places, bonus, bins, medians)
                           : floatMediansOf<Form, !AllFinite, 1>(groups, places, bonus, bins, medians);
}

#define LM_FLOAT_RANKED(AllFinite, Form)                                                                     \
    template unsigned floatRankedMedians<AllFinite, IndexForm::Form>(const Group<float>*, const GroupRanks*, \
                                                                     int, const MedianBonus&, double*, int*);
LM_FLOAT_RANKED(false, Plain)
LM_FLOAT_RANKED(false, Doubled)
LM_FLOAT_RANKED(false, Mirrored)
LM_FLOAT_RANKED(true, Plain)
LM_FLOAT_RANKED(true, Doubled)
LM_FLOAT_RANKED(true, Mirrored)
#undef LM_FLOAT_RANKED

}  // namespace lisselmark::LISSELMARK_LEVEL
