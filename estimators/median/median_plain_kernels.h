// The scalar level's own medians' kernels in plain loops, lane after lane
// at each window position, for its table (levels/scalar.cpp). Without
// vectors these run faster than the portable kernels over the one-lane
// layer, whose shapes (lanes gathered per lookup, keyed columns shifted
// through a history, counting in generic vectors) only pay with several
// lanes. They fill the same slots with the same results, bit for bit. The
// pair kernels serve a level that pairs no groups only to keep its table
// whole.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_PLAIN_KERNELS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_PLAIN_KERNELS_H

#include <cstdint>

#include "estimators/median/median_kernels.h"

namespace lisselmark::scalar {

// MedianKernels::weights8 and weights16.
template <class Sample, IndexForm Form>
void plainGroupWeights(const MedianWeightGroup<Sample>& g, double* weights, double* sums, int* lowest, int* highest);
// MedianKernels::pairWeights16: one group after the other.
template <IndexForm Form>
void plainPairWeights(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>& g, double* const* weights,
                      double* sums);
// MedianKernels::searchOrderedPair: searchInOrder on one group after the other.
unsigned plainSearchPair(const OrderedKeys<std::uint16_t>* keys, const double* halves, unsigned searching,
                         std::uint16_t* results);
// MedianKernels::byteMedians: each lane its own histogram.
template <IndexForm Form>
unsigned plainByteMedians(const MedianWeightGroup<std::uint8_t, kByteMedianGroup>& g, const MedianBonus& bonus,
                          double* bins, int* medians);
// MedianKernels::rankedMedians: the same, binned by rank.
template <IndexForm Form>
unsigned plainRankedMedians(const MedianWeightGroup<std::uint16_t, kByteMedianGroup>* groups, const GroupRanks* ranks,
                            int groupCount, const MedianBonus& bonus, double* bins, int* medians);
// MedianKernels::floatRankedMedians: the same by the float rule.
template <bool AllFinite, IndexForm Form>
unsigned plainFloatRankedMedians(const MedianWeightGroup<float, kByteMedianGroup>* groups, const GroupRanks* ranks,
                                 int groupCount, const MedianBonus& bonus, double* bins, int* medians);
// MedianKernels::weightsFloat.
template <bool AllFinite, IndexForm Form>
void plainFloatWeights(const MedianWeightGroup<float>& g, double* keyed, double* sums);
// MedianKernels::countSmallerKeys, key against key.
void plainCountSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller);

}  // namespace lisselmark::scalar

#endif
