// The AVX-512 level's weighted mean kernels, all its own.

#include "estimators/mean/mean_level_kernels.h"
#include "platform/vector.h"

namespace lisselmark::avx512 {

namespace {

constexpr MeanKernels ownTable() {
    MeanKernels t;
    t.level = IsaLevel::Avx512;
    t.lanes = kLanes;
    t.plain8[0] = &meanPlaneInLanes<std::uint8_t, false, false>;
    t.plain8[1] = &meanPlaneInLanes<std::uint8_t, true, false>;
    t.plain16[0] = &meanPlaneInLanes<std::uint16_t, false, false>;
    t.plain16[1] = &meanPlaneInLanes<std::uint16_t, true, false>;
    t.clamped16[0] = &meanPlaneInLanes<std::uint16_t, false, true>;
    t.clamped16[1] = &meanPlaneInLanes<std::uint16_t, true, true>;
    t.floatMiddle[0] = &meanFloatMiddleInLanes<false>;
    t.floatMiddle[1] = &meanFloatMiddleInLanes<true>;
    return t;
}

// Constant data: no code of this level's runs to make it.
constexpr MeanKernels kOwnTable = ownTable();

}  // namespace

const MeanKernels ownMeanKernels = kOwnTable;

}  // namespace lisselmark::avx512
