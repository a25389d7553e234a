// One group of the medians' weights, compiled once per level whose vectors
// hold at most a group's lanes (wider ones take a narrower level's).
//
// Everything here lives in the level's namespace or has internal linkage,
// so no code built with this level's instructions can stand in for baseline
// code elsewhere.

#include <cstdint>

#include "estimators/median/group_weights.h"
#include "estimators/median/median_level_kernels.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// One group: its weights in one place.
template <class Sample, IndexForm Form>
void oneGroupWeights(const MedianWeightGroup<Sample>& g, double* weights, double* sums, int* lowest, int* highest) {
    double* const to[1] = {weights};
    weightsOf<Sample, Form>(g, to, sums, lowest, highest);
}

}  // namespace

template <class Sample, IndexForm Form>
void medianGroupWeights(const MedianWeightGroup<Sample>& g, double* weights, double* sums, int* lowest, int* highest) {
    oneGroupWeights<Sample, Form>(g, weights, sums, lowest, highest);
}

#define LM_GROUP_WEIGHTS(Sample, Form)                                                                     \
    template void medianGroupWeights<Sample, IndexForm::Form>(const MedianWeightGroup<Sample>&, double*, \
                                                                double*, int*, int*);
LM_GROUP_WEIGHTS(std::uint8_t, Plain)
LM_GROUP_WEIGHTS(std::uint8_t, Doubled)
LM_GROUP_WEIGHTS(std::uint8_t, Mirrored)
LM_GROUP_WEIGHTS(std::uint16_t, Plain)
LM_GROUP_WEIGHTS(std::uint16_t, Doubled)
LM_GROUP_WEIGHTS(std::uint16_t, Mirrored)
#undef LM_GROUP_WEIGHTS

}  // namespace lisselmark::LISSELMARK_LEVEL
