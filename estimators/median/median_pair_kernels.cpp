// The weights of two neighbouring groups of the deeper-sample medians in one
// call, compiled once per level: at AVX-512 eight outputs that fill its
// vectors, elsewhere two groups one after the other in one kernel.
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#include <cstdint>

#include "estimators/median/group_weights.h"
#include "estimators/median/median_level_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// Two neighbouring groups of deeper samples.
template <IndexForm Form>
void pairWeightsOf(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>& g, double* const* weights,
                   double* sums) {
    weightsOf<std::uint16_t, Form>(g, weights, sums, nullptr, nullptr);
}

}  // namespace

template <IndexForm Form>
void medianPairWeights(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>& g, double* const* weights,
                       double* sums) {
    pairWeightsOf<Form>(g, weights, sums);
}

template void medianPairWeights<IndexForm::Plain>(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>&,
                                                  double* const*, double*);
template void medianPairWeights<IndexForm::Doubled>(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>&,
                                                    double* const*, double*);
template void medianPairWeights<IndexForm::Mirrored>(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>&,
                                                     double* const*, double*);

}  // namespace lisselmark::LISSELMARK_LEVEL
