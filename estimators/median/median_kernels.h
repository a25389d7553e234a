#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/isa_level.h"
#include "weights/index_form.h"
#include "weights/output_group.h"

namespace lisselmark {

// The outputs whose weights a median kernel forms at once.
inline constexpr int kMedianGroup = kOutputGroup;

template <class Key>
struct OrderedKeys;

// The windows of Group neighbouring outputs (x, y) to (x + Group - 1, y)
// whose columns all lie inside the plane. Plain data only: the level
// sources that read it share no code.
template <class Sample, int Group = kMedianGroup>
struct MedianWeightGroup {
    // Integer centres as read (at most peak); float ones as they are.
    using Centre = std::conditional_t<std::is_floating_point_v<Sample>, float, int>;

    const Sample* window = nullptr;  // plane row firstY, column x - r
    const Sample* mirror = nullptr;  // Mirrored: plane row 2y - firstY, column x + r
    std::ptrdiff_t stride = 0;
    int firstRow = 0;  // the window row of plane row firstY
    int rows = 0;      // window rows inside the plane
    int diameter = 0;
    int peak = 0;  // integer samples above it are read as it
    const double* spatial = nullptr;
    const double* diffCentre = nullptr;  // symmetric about its centre entry
    Centre centres[Group] = {};
};

// The centre bonus of the centre-weighted median, for a kernel.
struct MedianBonus {
    bool centreWeighted = false;
    double weight = 0.0;
};

// The 8-bit outputs whose medians a kernel finds at once.
inline constexpr int kByteMedianGroup = 2 * kMedianGroup;
inline constexpr int kByteMedianBins = 256 * kByteMedianGroup;

// The ranks of the values of a group of kByteMedianGroup deeper outputs
// (and of their centres), equal values one rank, ranks in the values'
// order, below kRankedBins: that of the sample in row k, column u of the union of the
// group's windows (d + kByteMedianGroup - 1 columns) at window[k * width + u],
// with room to read 64 ranks past the window's last; those of the centres
// at centres[l].
inline constexpr int kRankedBins = 256;
struct GroupRanks {
    const std::uint8_t* window = nullptr;
    int width = 0;
    int bins = 0;  // every rank is below it
    std::uint8_t centres[kByteMedianGroup] = {};
};

// The medians' kernels of one level (platform/level_tables.h): its
// properties, then its slots. Those for weights form the weights of a
// group as the scalar walk does (lane l of window position p at
// weights[p * kMedianGroup + l], each the spatial entry times the intensity
// entry) and each output's weight sum, added in visiting order. `weights`
// has room for weightPadding doubles past the window's last position.
struct MedianKernels {
    // --- properties of the level ----------------------------------------
    IsaLevel level = IsaLevel::Scalar;
    // Whether two neighbouring groups of deeper samples are weighed and
    // searched together (their chains of additions overlap).
    bool pairsGroups = false;
    // The least diameter whose ranks slide down the rows (smaller windows
    // rank faster whole), and the widest rows that slide.
    int slideRanksFrom = 0;
    int slideWidest = 0;
    // The least diameter whose ranked medians' counts slide down the rows,
    // and the least whose groups are binned by distance from their lowest
    // value where their values span fewer than kRankedBins (below it the
    // counts are cheap, and the bins of such a span outnumber them).
    int slideCountsFrom = 0;
    int lowestBinsFrom = 0;
    // At most this many 9- to 16-bit keys of a group of kByteMedianGroup
    // windows and their centres go through histograms of their ranks (more
    // are searched along their order), up to kRankedBins. Float keys go
    // through them up to kRankedBins at every level.
    int histogramRanksAtMost = 0;
    // At most this many 16-bit keys are ranked by counting (more are
    // sorted); at most floatCountedAtMost float keys.
    int rankedAtMost = 0;
    int floatCountedAtMost = 0;
    // Keys the ranking slots may read and write past the last one, and
    // doubles the weight slots may read past a window's last position.
    int countPadding = 0;
    int weightPadding = 0;

    // --- slots ------------------------------------------------------------
    // 8-bit kernels also give each output's lowest and highest sample (its
    // centre included); the others leave lowest and highest as they are.
    template <class Sample>
    using Kernel = void (*)(const MedianWeightGroup<Sample>& group, double* weights, double* sums, int* lowest,
                            int* highest);
    Kernel<std::uint8_t> weights8[3] = {};    // [IndexForm]
    Kernel<std::uint16_t> weights16[3] = {};  // [IndexForm]

    // The medians of a group of kByteMedianGroup 8-bit outputs, every step
    // in the kernel: lane l's output is written to medians[l] where bit l of
    // the result is set (its window's weights reach the floor and its total
    // is finite); the others keep their source sample. `bins` holds
    // kByteMedianBins doubles, all zero, and is left so.
    using ByteKernel = unsigned (*)(const MedianWeightGroup<std::uint8_t, kByteMedianGroup>& group,
                                    const MedianBonus& bonus, double* bins, int* medians);
    ByteKernel byteMedians[3] = {};  // [IndexForm]

    // The same for groupCount (1 or 2) groups of kByteMedianGroup deeper
    // outputs side by side, binned by the ranks of their samples' values in
    // place of the values: medians[h * kByteMedianGroup + l] is the rank
    // chosen for lane l of group h, and bit h * kByteMedianGroup + l of the
    // result says so. The intensity weights still come from the values,
    // which each group's window holds as read (at most peak). `bins` holds
    // groupCount * kByteMedianBins doubles, all zero, and is left so.
    using RankedKernel = unsigned (*)(const MedianWeightGroup<std::uint16_t, kByteMedianGroup>* groups,
                                      const GroupRanks* ranks, int groupCount, const MedianBonus& bonus, double* bins,
                                      int* medians);
    RankedKernel rankedMedians[3] = {};  // [IndexForm]

    // ranks[a] = how many of values[0 .. count - 1] are less than values[a],
    // plus how many before a equal it (its place in the stable order); both
    // arrays have room for countPadding values past count.
    void (*rankValues)(const std::uint16_t* values, int count, std::uint16_t* ranks) = nullptr;

    // The stable ranks of a window of `rows` rows of `width` samples (values
    // row by row), from those the window one row up had (windowRanks, in
    // and out) and the samples of that window's first row (dropped);
    // windowRanks and values have room for countPadding past the window.
    void (*slideRanks)(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                       std::uint16_t* windowRanks) = nullptr;
    // The stable ranks of a window's samples and then of `centres` values
    // after them (at most kMedianGroup), from the window's own ranks; ranks
    // has room for countPadding past the window's samples.
    void (*addCentreRanks)(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowRanks,
                           std::uint16_t* ranks) = nullptr;

    // The ranks of GroupRanks as counts of the values below each value:
    // below[a] = how many of values[0 .. count - 1] are less than values[a];
    // the same for a window of `rows` rows of `width` values (row by row)
    // from those the window one row up had (windowBelow, in and out) and
    // the values of that window's first row (dropped); and the bins (at
    // most kRankedBins) of a window's values and then of `centres` values
    // after them, from the window's own counts, with the value of each bin
    // used at valueOfBin[bin]. Every array has room for countPadding values
    // past its last, bins for 64.
    void (*countValuesBelow)(const std::uint16_t* values, int count, std::uint16_t* below) = nullptr;
    void (*slideValuesBelow)(const std::uint16_t* values, int width, int rows, const std::uint16_t* dropped,
                             std::uint16_t* windowBelow) = nullptr;
    void (*binsFromCounts)(const std::uint16_t* values, int windowKeys, int centres, const std::uint16_t* windowBelow,
                           std::uint8_t* bins, std::uint16_t* valueOfBin) = nullptr;
    // The same on the float medians' keys (their fresh counts by
    // countSmallerKeys).
    void (*slideKeysBelow)(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                           std::uint32_t* windowBelow) = nullptr;
    void (*binsFromKeyCounts)(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowBelow,
                              std::uint8_t* bins, std::uint32_t* keyOfBin) = nullptr;
    // Or, where the highest of `count` 16-bit values lies less than
    // kRankedBins above the lowest, their bins as their distances from the
    // lowest: returns the lowest and sets binCount to the highest's bin
    // plus one; else returns -1 and writes no bin. Narrow spans need no
    // counting, and equal values share a bin all the same; bins has room
    // for 64 past its last, values for countPadding.
    int (*binsFromLowest)(const std::uint16_t* values, int count, std::uint8_t* bins, int* binCount) = nullptr;

    // smaller[a] = how many of keys[0 .. count - 1] are less than keys[a];
    // both arrays have room for countPadding keys past count.
    void (*countSmallerKeys)(const std::uint32_t* keys, int count, std::uint32_t* smaller) = nullptr;

    // searchInOrder (estimators/median/ordered_search.h), or the same in the
    // level's vectors.
    unsigned (*searchOrdered)(const OrderedKeys<std::uint16_t>& keys, const double* halves, unsigned searching,
                              std::uint16_t* results) = nullptr;
    // The same for two groups of as many keys side by side (eight lanes).
    unsigned (*searchOrderedPair)(const OrderedKeys<std::uint16_t>* keys, const double* halves, unsigned searching,
                                  std::uint16_t* results) = nullptr;

    // Float planes, by the float rule: the difference in double scaled to
    // the 16-bit table's index; a sample that is not finite (or whose
    // centre or partner is not) weighs +0.0. The weights lie by sample of
    // all the group's windows together: lane l's weight of the sample in
    // row k of the group's rows, column c of the union of its windows
    // (d + kMedianGroup - 1 columns, lane l's window column c - l) at
    // keyed[(k * (d + kMedianGroup - 1) + c) * kMedianGroup + l], +0.0 where
    // the sample lies outside lane l's window.
    using FloatWeightKernel = void (*)(const MedianWeightGroup<float>& group, double* keyed, double* sums);
    // Those of [1] leave out the tests for samples that are not finite: for
    // planes that have none.
    FloatWeightKernel weightsFloat[2][3] = {};  // [every sample finite][IndexForm]
    // rankedMedians for float groups, by the float rule (a sample left out
    // weighs +0.0); the groups' windows are the planes'.
    using FloatRankedKernel = unsigned (*)(const MedianWeightGroup<float, kByteMedianGroup>* groups,
                                           const GroupRanks* ranks, int groupCount, const MedianBonus& bonus,
                                           double* bins, int* medians);
    FloatRankedKernel floatRankedMedians[2][3] = {};  // [every sample finite][IndexForm]
    // searchOrdered on the float medians' keys.
    unsigned (*searchOrderedFloat)(const OrderedKeys<std::uint32_t>& keys, const double* halves, unsigned searching,
                                   std::uint32_t* results) = nullptr;

    // The weights of two neighbouring groups of deeper samples at once, as
    // weights16 forms each: group h's to weights[h], its outputs' sums at
    // sums[h * kMedianGroup].
    using PairKernel = void (*)(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>& groups,
                                double* const* weights, double* sums);
    PairKernel pairWeights16[3] = {};  // [IndexForm]
    // slideRanks and addCentreRanks on the float medians' keys.
    void (*slideKeyRanks)(const std::uint32_t* keys, int width, int rows, const std::uint32_t* dropped,
                          std::uint32_t* windowRanks) = nullptr;
    void (*addKeyCentreRanks)(const std::uint32_t* keys, int windowKeys, int centres, const std::uint32_t* windowRanks,
                              std::uint32_t* ranks) = nullptr;

    template <class Visit>
    static void forEachSlot(Visit&& visit) {
        visit(&MedianKernels::weights8, "weights8");
        visit(&MedianKernels::weights16, "weights16");
        visit(&MedianKernels::byteMedians, "byteMedians");
        visit(&MedianKernels::rankedMedians, "rankedMedians");
        visit(&MedianKernels::rankValues, "rankValues");
        visit(&MedianKernels::slideRanks, "slideRanks");
        visit(&MedianKernels::addCentreRanks, "addCentreRanks");
        visit(&MedianKernels::countValuesBelow, "countValuesBelow");
        visit(&MedianKernels::slideValuesBelow, "slideValuesBelow");
        visit(&MedianKernels::binsFromCounts, "binsFromCounts");
        visit(&MedianKernels::binsFromLowest, "binsFromLowest");
        visit(&MedianKernels::slideKeysBelow, "slideKeysBelow");
        visit(&MedianKernels::binsFromKeyCounts, "binsFromKeyCounts");
        visit(&MedianKernels::floatRankedMedians, "floatRankedMedians");
        visit(&MedianKernels::countSmallerKeys, "countSmallerKeys");
        visit(&MedianKernels::searchOrdered, "searchOrdered");
        visit(&MedianKernels::searchOrderedPair, "searchOrderedPair");
        visit(&MedianKernels::weightsFloat, "weightsFloat");
        visit(&MedianKernels::searchOrderedFloat, "searchOrderedFloat");
        visit(&MedianKernels::pairWeights16, "pairWeights16");
        visit(&MedianKernels::slideKeyRanks, "slideKeyRanks");
        visit(&MedianKernels::addKeyCentreRanks, "addKeyCentreRanks");
    }
};

// The resolved kernels of `level` (no slot null), and the table of what it
// has of its own (null where the build compiles no kernels for it). Meant to
// be asked once, at filter creation.
const MedianKernels& medianKernelsFor(IsaLevel level);
const MedianKernels* ownMedianKernels(IsaLevel level);

}  // namespace lisselmark

#endif
