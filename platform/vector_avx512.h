#ifndef LISSELMARK_PLATFORM_VECTOR_AVX512_H
#define LISSELMARK_PLATFORM_VECTOR_AVX512_H

// The vector layer on AVX-512 (F, BW, DQ, VL): eight double lanes. Only for
// sources built with that level's flags (see platform/vector.h); every
// function lives in this level's namespace, so no copy of it can stand in
// for another level's.

#include <immintrin.h>

#include <cstdint>

namespace lisselmark::avx512 {

inline constexpr int kLanes = 8;

// The widest of the compiler's generic vectors (vector_size) that the
// level's kernels use: wider ones are split into pieces that are slow.
inline constexpr int kGenericVectorBytes = 64;

struct Doubles {
    __m512d v;
};
// One bit per lane: set where a comparison held.
struct Mask {
    __mmask8 v;
};
// kLanes 32-bit integers, one per double lane.
struct Ints {
    __m256i v;
};

#define LM_VECTOR_OP [[gnu::always_inline]] inline

// The zero-masked forms of the intrinsics below stand for the plain ones,
// whose unused source register this compiler's headers leave uninitialised.

// --- doubles ---------------------------------------------------------------
LM_VECTOR_OP Doubles splat(double x) { return {_mm512_set1_pd(x)}; }
LM_VECTOR_OP Doubles zeros() { return {_mm512_setzero_pd()}; }
LM_VECTOR_OP Doubles load(const double* p) { return {_mm512_loadu_pd(p)}; }
LM_VECTOR_OP void store(double* p, Doubles x) { _mm512_storeu_pd(p, x.v); }
// Lanes 0 to 3 stored to consecutive doubles at low, lanes 4 to 7 at high.
LM_VECTOR_OP void storeHalves(double* low, double* high, Doubles x) {
    _mm256_storeu_pd(low, _mm512_maskz_extractf64x4_pd(0xFF, x.v, 0));
    _mm256_storeu_pd(high, _mm512_maskz_extractf64x4_pd(0xFF, x.v, 1));
}
// Correctly rounded IEEE operations, one per lane.
LM_VECTOR_OP Doubles operator+(Doubles a, Doubles b) { return {_mm512_add_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator-(Doubles a, Doubles b) { return {_mm512_sub_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator*(Doubles a, Doubles b) { return {_mm512_mul_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator/(Doubles a, Doubles b) { return {_mm512_div_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles squareRoot(Doubles a) { return {_mm512_maskz_sqrt_pd(0xFF, a.v)}; }
// The smaller of a and b (neither NaN, and not two zeros of opposite signs,
// of which the levels' instructions pick differently).
LM_VECTOR_OP Doubles minimum(Doubles a, Doubles b) { return {_mm512_maskz_min_pd(0xFF, a.v, b.v)}; }
// a * b + c with a single rounding (a real fused multiply-add).
LM_VECTOR_OP Doubles mulAdd(Doubles a, Doubles b, Doubles c) { return {_mm512_fmadd_pd(a.v, b.v, c.v)}; }
// The sign bit flipped, cleared, or taken from y (|x| signed like y).
LM_VECTOR_OP Doubles operator-(Doubles a) { return {_mm512_xor_pd(a.v, _mm512_set1_pd(-0.0))}; }
LM_VECTOR_OP Doubles magnitude(Doubles a) { return {_mm512_andnot_pd(_mm512_set1_pd(-0.0), a.v)}; }
LM_VECTOR_OP Doubles signedLike(Doubles x, Doubles y) {
    const __m512d sign = _mm512_set1_pd(-0.0);
    return {_mm512_or_pd(_mm512_andnot_pd(sign, x.v), _mm512_and_pd(sign, y.v))};
}
// Lane n of x, read or written in place (slow; for moving data in and out
// of lanes one at a time).
LM_VECTOR_OP double laneOf(const Doubles& x, int n) { return x.v[n]; }
LM_VECTOR_OP void setLane(Doubles& x, int n, double value) { x.v[n] = value; }

// --- comparisons and masks -------------------------------------------------
// As the scalar operators: false on NaN, except notEqual, which is true.
LM_VECTOR_OP Mask equal(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ)}; }
LM_VECTOR_OP Mask notEqual(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_NEQ_UQ)}; }
LM_VECTOR_OP Mask less(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)}; }
LM_VECTOR_OP Mask lessEqual(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ)}; }
LM_VECTOR_OP Mask greater(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)}; }
LM_VECTOR_OP Mask greaterEqual(Doubles a, Doubles b) { return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GE_OQ)}; }
LM_VECTOR_OP Mask isNaN(Doubles a) { return {_mm512_cmp_pd_mask(a.v, a.v, _CMP_UNORD_Q)}; }
LM_VECTOR_OP Mask both(Mask a, Mask b) { return {static_cast<__mmask8>(a.v & b.v)}; }
LM_VECTOR_OP Mask either(Mask a, Mask b) { return {static_cast<__mmask8>(a.v | b.v)}; }
// Lanes of a that are not lanes of b.
LM_VECTOR_OP Mask without(Mask a, Mask b) { return {static_cast<__mmask8>(a.v & ~b.v)}; }
// ifSet in the mask's lanes, ifClear elsewhere.
LM_VECTOR_OP Doubles select(Mask m, Doubles ifSet, Doubles ifClear) {
    return {_mm512_mask_blend_pd(m.v, ifClear.v, ifSet.v)};
}
// a + b in the mask's lanes, a elsewhere (one masked addition).
LM_VECTOR_OP Doubles addWhere(Mask m, Doubles a, Doubles b) { return {_mm512_mask_add_pd(a.v, m.v, a.v, b.v)}; }
// Lane n as bit n, and back.
LM_VECTOR_OP unsigned laneBits(Mask m) { return m.v; }
LM_VECTOR_OP Mask maskOfLanes(unsigned bits) { return {static_cast<__mmask8>(bits)}; }

// --- float samples ---------------------------------------------------------
// kLanes consecutive floats, each widened to double exactly.
LM_VECTOR_OP Doubles loadFloats(const float* p) { return {_mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p))}; }
// Each lane rounded once to float, stored to kLanes consecutive floats.
LM_VECTOR_OP void storeFloats(float* p, Doubles x) { _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(0xFF, x.v)); }

// --- 32-bit integers and samples ------------------------------------------
LM_VECTOR_OP Ints splatInt(int x) { return {_mm256_set1_epi32(x)}; }
// kLanes consecutive samples, widened without sign.
LM_VECTOR_OP Ints loadSamples(const std::uint8_t* p) {
    return {_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
}
LM_VECTOR_OP Ints loadSamples(const std::uint16_t* p) {
    return {_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))};
}
// The low 8 or 16 bits of each lane, stored to kLanes consecutive samples.
LM_VECTOR_OP void storeSamples(std::uint8_t* p, Ints x) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_maskz_cvtepi32_epi8(0xFF, x.v));
}
LM_VECTOR_OP void storeSamples(std::uint16_t* p, Ints x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_maskz_cvtepi32_epi16(0xFF, x.v));
}
// kLanes integers stored to consecutive ints.
LM_VECTOR_OP void storeInts(std::int32_t* p, Ints x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x.v); }
LM_VECTOR_OP Ints operator+(Ints a, Ints b) { return {_mm256_add_epi32(a.v, b.v)}; }
LM_VECTOR_OP Ints operator-(Ints a, Ints b) { return {_mm256_sub_epi32(a.v, b.v)}; }
// The smaller of a and b, both read as unsigned.
LM_VECTOR_OP Ints minUnsigned(Ints a, Ints b) { return {_mm256_min_epu32(a.v, b.v)}; }
// Exact conversion to double.
LM_VECTOR_OP Doubles toDoubles(Ints a) { return {_mm512_maskz_cvtepi32_pd(0xFF, a.v)}; }
// Truncation toward zero; lanes outside the int32 range give an unspecified value.
LM_VECTOR_OP Ints truncateToInts(Doubles a) { return {_mm512_maskz_cvttpd_epi32(0xFF, a.v)}; }
LM_VECTOR_OP Ints select(Mask m, Ints ifSet, Ints ifClear) {
    return {_mm256_mask_blend_epi32(m.v, ifClear.v, ifSet.v)};
}
// table[index[n]] in lane n, the indices read from memory (where they were
// stored earlier: no moves from vector lanes).
LM_VECTOR_OP Doubles lookupStored(const double* table, const std::int32_t* index) {
    const __m128d q0 = _mm_loadh_pd(_mm_load_sd(table + index[0]), table + index[1]);
    const __m128d q1 = _mm_loadh_pd(_mm_load_sd(table + index[2]), table + index[3]);
    const __m128d q2 = _mm_loadh_pd(_mm_load_sd(table + index[4]), table + index[5]);
    const __m128d q3 = _mm_loadh_pd(_mm_load_sd(table + index[6]), table + index[7]);
    const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(q0), q1, 1);
    const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(q2), q3, 1);
    return {_mm512_maskz_insertf64x4(0xFF, _mm512_castpd256_pd512(low), high, 1)};
}
// table[index] per lane, from one scalar load per lane; the indices may be
// negative.
LM_VECTOR_OP Doubles lookup(const double* table, Ints index) {
    alignas(32) std::int32_t i[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), index.v);
    return lookupStored(table, i);
}
// tables[n][index[n]] in lane n, from one scalar load per lane.
LM_VECTOR_OP Doubles lookupEach(const double* const* tables, const unsigned* index) {
    const __m128d q0 = _mm_loadh_pd(_mm_load_sd(tables[0] + index[0]), tables[1] + index[1]);
    const __m128d q1 = _mm_loadh_pd(_mm_load_sd(tables[2] + index[2]), tables[3] + index[3]);
    const __m128d q2 = _mm_loadh_pd(_mm_load_sd(tables[4] + index[4]), tables[5] + index[5]);
    const __m128d q3 = _mm_loadh_pd(_mm_load_sd(tables[6] + index[6]), tables[7] + index[7]);
    const __m256d low = _mm256_insertf128_pd(_mm256_castpd128_pd256(q0), q1, 1);
    const __m256d high = _mm256_insertf128_pd(_mm256_castpd128_pd256(q2), q3, 1);
    return {_mm512_maskz_insertf64x4(0xFF, _mm512_castpd256_pd512(low), high, 1)};
}

// --- lookups near a symmetric table's centre -------------------------------
// Entries centre[0] to centre[kNearEntries - 1] of a table symmetric about
// `centre`, held in registers: lookupNear reads them with permutes. The wide
// table holds twice as many entries and costs twice the permutes, which pays
// where differences are doubled or summed (d2's index forms).
inline constexpr int kNearEntries = 32;
inline constexpr int kWideNearEntries = 64;
struct NearTable {
    __m512d part[4];
};
struct WideNearTable {
    __m512d part[8];
};
LM_VECTOR_OP NearTable loadNearTable(const double* centre) {
    return {{_mm512_loadu_pd(centre), _mm512_loadu_pd(centre + 8), _mm512_loadu_pd(centre + 16),
             _mm512_loadu_pd(centre + 24)}};
}
LM_VECTOR_OP WideNearTable loadWideNearTable(const double* centre) {
    WideNearTable t;
    for (int k = 0; k < 8; ++k) t.part[k] = _mm512_loadu_pd(centre + 8 * k);
    return t;
}
// |a - b| per lane as 64-bit indices, and the lanes from `entries` on.
LM_VECTOR_OP __m512i nearIndex(Ints a, Ints b, int entries, Mask& outside) {
    const __m256i distance = _mm256_abs_epi32(_mm256_sub_epi32(a.v, b.v));
    outside = {_mm256_cmpgt_epu32_mask(distance, _mm256_set1_epi32(entries - 1))};
    return _mm512_maskz_cvtepu32_epi64(0xFF, distance);
}
// 8-bit samples widened to one 64-bit lane each, the form the lookups near
// the centre index by: keys of two sample vectors give their distances
// without the widening of each difference from 32 bits.
struct NearKeys {
    __m512i v;
};
LM_VECTOR_OP NearKeys loadNearKeys(const std::uint8_t* p) {
    return {_mm512_maskz_cvtepu8_epi64(0xFF, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))};
}
// A scan of many 8-bit samples at once for the widest distance between two
// rows of them, which tells where every lane's distance stays below
// kNearEntries.
inline constexpr int kNearScanSamples = 64;
struct NearScan {
    __m512i v;
};
// p[0] to p[count - 1], count at most kNearScanSamples; nothing beyond them
// is read, and the lanes from count on hold 0.
LM_VECTOR_OP NearScan loadNearScan(const std::uint8_t* p, int count) {
    const __mmask64 lanes = count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
    return {_mm512_maskz_loadu_epi8(lanes, p)};
}
LM_VECTOR_OP NearScan noDistance() { return {_mm512_setzero_si512()}; }
// Per lane the larger of widest and |a - b|.
LM_VECTOR_OP NearScan widerDistance(NearScan widest, NearScan a, NearScan b) {
    const __m512i distance = _mm512_or_si512(_mm512_subs_epu8(a.v, b.v), _mm512_subs_epu8(b.v, a.v));
    return {_mm512_max_epu8(widest.v, distance)};
}
// Bit n set where lane n's distance is kNearEntries (kWideNearEntries) or more.
LM_VECTOR_OP std::uint64_t beyondNear(NearScan widest) {
    return _mm512_cmpgt_epu8_mask(widest.v, _mm512_set1_epi8(kNearEntries - 1));
}
LM_VECTOR_OP std::uint64_t beyondWideNear(NearScan widest) {
    return _mm512_cmpgt_epu8_mask(widest.v, _mm512_set1_epi8(kWideNearEntries - 1));
}
// Entries 0 to 31 of four registers at indices whose bits 0 to 4 choose.
LM_VECTOR_OP __m512d lookupThirtyTwo(const __m512d* part, __m512i index) {
    const __m512d low = _mm512_permutex2var_pd(part[0], index, part[1]);   // entries 0 to 15
    const __m512d high = _mm512_permutex2var_pd(part[2], index, part[3]);  // 16 to 31
    return _mm512_mask_blend_pd(_mm512_test_epi64_mask(index, _mm512_set1_epi64(16)), low, high);
}
// centre[|a - b|] in the lanes where |a - b| is below the table's entries;
// `outside` gets the other lanes, whose values are unspecified.
LM_VECTOR_OP Doubles lookupNear(const NearTable& t, Ints a, Ints b, Mask& outside) {
    return {lookupThirtyTwo(t.part, nearIndex(a, b, kNearEntries, outside))};
}
LM_VECTOR_OP Doubles lookupNear(const NearTable& t, NearKeys a, NearKeys b, Mask& outside) {
    const __m512i distance = _mm512_maskz_abs_epi64(0xFF, _mm512_sub_epi64(a.v, b.v));
    outside = {_mm512_cmpgt_epu64_mask(distance, _mm512_set1_epi64(kNearEntries - 1))};
    return {lookupThirtyTwo(t.part, distance)};
}
// Entries 0 to 63 of eight registers at indices whose bits 0 to 5 choose.
LM_VECTOR_OP __m512d lookupSixtyFour(const __m512d* part, __m512i index) {
    return _mm512_mask_blend_pd(_mm512_test_epi64_mask(index, _mm512_set1_epi64(32)), lookupThirtyTwo(part, index),
                                lookupThirtyTwo(part + 4, index));
}
LM_VECTOR_OP Doubles lookupNear(const WideNearTable& t, Ints a, Ints b, Mask& outside) {
    return {lookupSixtyFour(t.part, nearIndex(a, b, kWideNearEntries, outside))};
}
LM_VECTOR_OP Doubles lookupNear(const WideNearTable& t, NearKeys a, NearKeys b, Mask& outside) {
    const __m512i distance = _mm512_maskz_abs_epi64(0xFF, _mm512_sub_epi64(a.v, b.v));
    outside = {_mm512_cmpgt_epu64_mask(distance, _mm512_set1_epi64(kWideNearEntries - 1))};
    return {lookupSixtyFour(t.part, distance)};
}

#undef LM_VECTOR_OP

}  // namespace lisselmark::avx512

#endif
