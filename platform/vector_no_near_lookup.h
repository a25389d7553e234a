// The lookups near a symmetric table's centre (see vector_avx512.h) for a
// level that holds no table entries in registers: every lane is outside, so
// callers always read the table. Included by such a level's vector layer
// inside its namespace, after Doubles, Ints, Mask, zeros and maskOfLanes.

inline constexpr int kNearEntries = 0;
inline constexpr int kWideNearEntries = 0;
struct NearTable {};
struct WideNearTable {};
inline constexpr int kNearScanSamples = 64;
struct NearScan {};
LM_VECTOR_OP NearScan loadNearScan(const std::uint8_t*, int) { return {}; }
LM_VECTOR_OP NearScan noDistance() { return {}; }
LM_VECTOR_OP NearScan widerDistance(NearScan, NearScan, NearScan) { return {}; }
LM_VECTOR_OP std::uint64_t beyondNear(NearScan) { return ~std::uint64_t{0}; }
LM_VECTOR_OP std::uint64_t beyondWideNear(NearScan) { return ~std::uint64_t{0}; }
struct NearKeys {};
LM_VECTOR_OP NearKeys loadNearKeys(const std::uint8_t*) { return {}; }
LM_VECTOR_OP NearTable loadNearTable(const double*) { return {}; }
LM_VECTOR_OP WideNearTable loadWideNearTable(const double*) { return {}; }
LM_VECTOR_OP Doubles lookupNear(const NearTable&, Ints, Ints, Mask& outside) {
    outside = maskOfLanes((1u << kLanes) - 1);
    return zeros();
}
LM_VECTOR_OP Doubles lookupNear(const NearTable&, NearKeys, NearKeys, Mask& outside) {
    outside = maskOfLanes((1u << kLanes) - 1);
    return zeros();
}
LM_VECTOR_OP Doubles lookupNear(const WideNearTable&, Ints, Ints, Mask& outside) {
    outside = maskOfLanes((1u << kLanes) - 1);
    return zeros();
}
LM_VECTOR_OP Doubles lookupNear(const WideNearTable&, NearKeys, NearKeys, Mask& outside) {
    outside = maskOfLanes((1u << kLanes) - 1);
    return zeros();
}
