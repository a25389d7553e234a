#ifndef LISSELMARK_PLATFORM_VECTOR_AVX2_H
#define LISSELMARK_PLATFORM_VECTOR_AVX2_H

// The vector layer on AVX2 with FMA: four double lanes. Only for sources
// built with -mavx2 -mfma (see platform/vector.h); every function lives in
// this level's namespace, so no copy of it can stand in for another level's.

#include <immintrin.h>

#include <cstdint>

namespace lisselmark::avx2 {

inline constexpr int kLanes = 4;

// The widest of the compiler's generic vectors (vector_size) that the
// level's kernels use: wider ones are split into pieces that are slow.
inline constexpr int kGenericVectorBytes = 32;

struct Doubles {
    __m256d v;
};
// One bit pattern per lane: all ones where a comparison held.
struct Mask {
    __m256d v;
};
// kLanes 32-bit integers, one per double lane.
struct Ints {
    __m128i v;
};

#define LM_VECTOR_OP [[gnu::always_inline]] inline

// --- doubles ---------------------------------------------------------------
LM_VECTOR_OP Doubles splat(double x) { return {_mm256_set1_pd(x)}; }
LM_VECTOR_OP Doubles zeros() { return {_mm256_setzero_pd()}; }
LM_VECTOR_OP Doubles load(const double* p) { return {_mm256_loadu_pd(p)}; }
LM_VECTOR_OP void store(double* p, Doubles x) { _mm256_storeu_pd(p, x.v); }
// Correctly rounded IEEE operations, one per lane.
LM_VECTOR_OP Doubles operator+(Doubles a, Doubles b) { return {_mm256_add_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator-(Doubles a, Doubles b) { return {_mm256_sub_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator*(Doubles a, Doubles b) { return {_mm256_mul_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator/(Doubles a, Doubles b) { return {_mm256_div_pd(a.v, b.v)}; }
LM_VECTOR_OP Doubles squareRoot(Doubles a) { return {_mm256_sqrt_pd(a.v)}; }
// The smaller of a and b (neither NaN, and not two zeros of opposite signs,
// of which the levels' instructions pick differently).
LM_VECTOR_OP Doubles minimum(Doubles a, Doubles b) { return {_mm256_min_pd(a.v, b.v)}; }
// a * b + c with a single rounding (a real fused multiply-add).
LM_VECTOR_OP Doubles mulAdd(Doubles a, Doubles b, Doubles c) { return {_mm256_fmadd_pd(a.v, b.v, c.v)}; }
// The sign bit flipped, cleared, or taken from y (|x| signed like y).
LM_VECTOR_OP Doubles operator-(Doubles a) { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }
LM_VECTOR_OP Doubles magnitude(Doubles a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
LM_VECTOR_OP Doubles signedLike(Doubles x, Doubles y) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    return {_mm256_or_pd(_mm256_andnot_pd(sign, x.v), _mm256_and_pd(sign, y.v))};
}
// Lane n of x, read or written in place (slow; for moving data in and out
// of lanes one at a time).
LM_VECTOR_OP double laneOf(const Doubles& x, int n) { return x.v[n]; }
LM_VECTOR_OP void setLane(Doubles& x, int n, double value) { x.v[n] = value; }

// --- comparisons and masks -------------------------------------------------
// As the scalar operators: false on NaN, except notEqual, which is true.
LM_VECTOR_OP Mask equal(Doubles a, Doubles b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
LM_VECTOR_OP Mask notEqual(Doubles a, Doubles b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)}; }
LM_VECTOR_OP Mask less(Doubles a, Doubles b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
LM_VECTOR_OP Mask lessEqual(Doubles a, Doubles b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
LM_VECTOR_OP Mask greater(Doubles a, Doubles b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)}; }
LM_VECTOR_OP Mask greaterEqual(Doubles a, Doubles b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ)}; }
LM_VECTOR_OP Mask isNaN(Doubles a) { return {_mm256_cmp_pd(a.v, a.v, _CMP_UNORD_Q)}; }
LM_VECTOR_OP Mask both(Mask a, Mask b) { return {_mm256_and_pd(a.v, b.v)}; }
LM_VECTOR_OP Mask either(Mask a, Mask b) { return {_mm256_or_pd(a.v, b.v)}; }
// Lanes of a that are not lanes of b.
LM_VECTOR_OP Mask without(Mask a, Mask b) { return {_mm256_andnot_pd(b.v, a.v)}; }
// ifSet in the mask's lanes, ifClear elsewhere.
LM_VECTOR_OP Doubles select(Mask m, Doubles ifSet, Doubles ifClear) {
    return {_mm256_blendv_pd(ifClear.v, ifSet.v, m.v)};
}
// a + b in the mask's lanes, a elsewhere.
LM_VECTOR_OP Doubles addWhere(Mask m, Doubles a, Doubles b) { return select(m, a + b, a); }
// Lane n as bit n, and back.
LM_VECTOR_OP unsigned laneBits(Mask m) { return static_cast<unsigned>(_mm256_movemask_pd(m.v)); }
LM_VECTOR_OP Mask maskOfLanes(unsigned bits) {
    const __m256i laneBit = _mm256_set_epi64x(8, 4, 2, 1);
    const __m256i chosen = _mm256_and_si256(_mm256_set1_epi64x(bits), laneBit);
    return {_mm256_castsi256_pd(_mm256_cmpeq_epi64(chosen, laneBit))};
}

// --- float samples ---------------------------------------------------------
// kLanes consecutive floats, each widened to double exactly.
LM_VECTOR_OP Doubles loadFloats(const float* p) { return {_mm256_cvtps_pd(_mm_loadu_ps(p))}; }
// Each lane rounded once to float, stored to kLanes consecutive floats.
LM_VECTOR_OP void storeFloats(float* p, Doubles x) { _mm_storeu_ps(p, _mm256_cvtpd_ps(x.v)); }

// --- 32-bit integers and samples ------------------------------------------
LM_VECTOR_OP Ints splatInt(int x) { return {_mm_set1_epi32(x)}; }
// kLanes consecutive samples, widened without sign.
LM_VECTOR_OP Ints loadSamples(const std::uint8_t* p) {
    std::int32_t bytes;
    __builtin_memcpy(&bytes, p, sizeof bytes);
    return {_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes))};
}
LM_VECTOR_OP Ints loadSamples(const std::uint16_t* p) {
    long long words;
    __builtin_memcpy(&words, p, sizeof words);
    return {_mm_cvtepu16_epi32(_mm_cvtsi64_si128(words))};
}
// The low 8 or 16 bits of each lane, stored to kLanes consecutive samples.
LM_VECTOR_OP void storeSamples(std::uint8_t* p, Ints x) {
    const __m128i pick = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_shuffle_epi8(x.v, pick));
    __builtin_memcpy(p, &bytes, sizeof bytes);
}
LM_VECTOR_OP void storeSamples(std::uint16_t* p, Ints x) {
    const __m128i pick = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const long long words = _mm_cvtsi128_si64(_mm_shuffle_epi8(x.v, pick));
    __builtin_memcpy(p, &words, sizeof words);
}
// kLanes integers stored to consecutive ints.
LM_VECTOR_OP void storeInts(std::int32_t* p, Ints x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x.v); }
LM_VECTOR_OP Ints operator+(Ints a, Ints b) { return {_mm_add_epi32(a.v, b.v)}; }
LM_VECTOR_OP Ints operator-(Ints a, Ints b) { return {_mm_sub_epi32(a.v, b.v)}; }
// The smaller of a and b, both read as unsigned.
LM_VECTOR_OP Ints minUnsigned(Ints a, Ints b) { return {_mm_min_epu32(a.v, b.v)}; }
// Exact conversion to double.
LM_VECTOR_OP Doubles toDoubles(Ints a) { return {_mm256_cvtepi32_pd(a.v)}; }
// Truncation toward zero; lanes outside the int32 range give an unspecified value.
LM_VECTOR_OP Ints truncateToInts(Doubles a) { return {_mm256_cvttpd_epi32(a.v)}; }
LM_VECTOR_OP Ints select(Mask m, Ints ifSet, Ints ifClear) {
    // One 32-bit mask per lane, from the low halves of the 64-bit masks.
    const __m128 low = _mm_castpd_ps(_mm256_castpd256_pd128(m.v));
    const __m128 high = _mm_castpd_ps(_mm256_extractf128_pd(m.v, 1));
    const __m128i m32 = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    return {_mm_blendv_epi8(ifClear.v, ifSet.v, m32)};
}
// table[index[n]] in lane n, the indices read from memory (where they were
// stored earlier: no moves from vector lanes).
LM_VECTOR_OP Doubles lookupStored(const double* table, const std::int32_t* index) {
    const __m128d low = _mm_loadh_pd(_mm_load_sd(table + index[0]), table + index[1]);
    const __m128d high = _mm_loadh_pd(_mm_load_sd(table + index[2]), table + index[3]);
    return {_mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1)};
}
// table[index] per lane, from one scalar load per lane; the indices may be
// negative.
LM_VECTOR_OP Doubles lookup(const double* table, Ints index) {
    alignas(16) std::int32_t i[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index.v);
    return lookupStored(table, i);
}
// tables[n][index[n]] in lane n, from one scalar load per lane.
LM_VECTOR_OP Doubles lookupEach(const double* const* tables, const unsigned* index) {
    const __m128d low = _mm_loadh_pd(_mm_load_sd(tables[0] + index[0]), tables[1] + index[1]);
    const __m128d high = _mm_loadh_pd(_mm_load_sd(tables[2] + index[2]), tables[3] + index[3]);
    return {_mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1)};
}

// --- lookups near a symmetric table's centre -------------------------------
#include "platform/vector_no_near_lookup.h"

#undef LM_VECTOR_OP

}  // namespace lisselmark::avx2

#endif
