#ifndef LISSELMARK_PLATFORM_VECTOR_NEON_H
#define LISSELMARK_PLATFORM_VECTOR_NEON_H

// The vector layer on aarch64 Advanced SIMD (NEON): two double lanes. Only
// for sources compiled once per vector level (see platform/vector.h); every
// function lives in this level's namespace, so no copy of it can stand in
// for another level's.

#include <arm_neon.h>

#include <cstdint>

namespace lisselmark::neon {

inline constexpr int kLanes = 2;

// The widest of the compiler's generic vectors (vector_size) that the
// level's kernels use: wider ones are split into pieces that are slow.
inline constexpr int kGenericVectorBytes = 32;

struct Doubles {
    float64x2_t v;
};
// One bit pattern per lane: all ones where a comparison held.
struct Mask {
    uint64x2_t v;
};
// kLanes 32-bit integers, one per double lane.
struct Ints {
    int32x2_t v;
};

#define LM_VECTOR_OP [[gnu::always_inline]] inline

// --- doubles ---------------------------------------------------------------
LM_VECTOR_OP Doubles splat(double x) { return {vdupq_n_f64(x)}; }
LM_VECTOR_OP Doubles zeros() { return {vdupq_n_f64(0.0)}; }
LM_VECTOR_OP Doubles load(const double* p) { return {vld1q_f64(p)}; }
LM_VECTOR_OP void store(double* p, Doubles x) { vst1q_f64(p, x.v); }
// Correctly rounded IEEE operations, one per lane.
LM_VECTOR_OP Doubles operator+(Doubles a, Doubles b) { return {vaddq_f64(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator-(Doubles a, Doubles b) { return {vsubq_f64(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator*(Doubles a, Doubles b) { return {vmulq_f64(a.v, b.v)}; }
LM_VECTOR_OP Doubles operator/(Doubles a, Doubles b) { return {vdivq_f64(a.v, b.v)}; }
LM_VECTOR_OP Doubles squareRoot(Doubles a) { return {vsqrtq_f64(a.v)}; }
// The smaller of a and b (neither NaN, and not two zeros of opposite signs,
// of which the levels' instructions pick differently).
LM_VECTOR_OP Doubles minimum(Doubles a, Doubles b) { return {vminq_f64(a.v, b.v)}; }
// a * b + c with a single rounding (a real fused multiply-add).
LM_VECTOR_OP Doubles mulAdd(Doubles a, Doubles b, Doubles c) { return {vfmaq_f64(c.v, a.v, b.v)}; }
// The sign bit flipped, cleared, or taken from y (|x| signed like y).
LM_VECTOR_OP Doubles operator-(Doubles a) { return {vnegq_f64(a.v)}; }
LM_VECTOR_OP Doubles magnitude(Doubles a) { return {vabsq_f64(a.v)}; }
LM_VECTOR_OP Doubles signedLike(Doubles x, Doubles y) {
    const uint64x2_t sign = vdupq_n_u64(0x8000000000000000ull);
    return {vbslq_f64(sign, y.v, x.v)};
}
// Lane n of x, read or written in place (slow; for moving data in and out
// of lanes one at a time).
LM_VECTOR_OP double laneOf(const Doubles& x, int n) { return x.v[n]; }
LM_VECTOR_OP void setLane(Doubles& x, int n, double value) { x.v[n] = value; }

// --- comparisons and masks -------------------------------------------------
// As the scalar operators: false on NaN, except notEqual, which is true.
LM_VECTOR_OP Mask equal(Doubles a, Doubles b) { return {vceqq_f64(a.v, b.v)}; }
LM_VECTOR_OP Mask notEqual(Doubles a, Doubles b) {
    return {vreinterpretq_u64_u32(vmvnq_u32(vreinterpretq_u32_u64(vceqq_f64(a.v, b.v))))};
}
LM_VECTOR_OP Mask less(Doubles a, Doubles b) { return {vcltq_f64(a.v, b.v)}; }
LM_VECTOR_OP Mask lessEqual(Doubles a, Doubles b) { return {vcleq_f64(a.v, b.v)}; }
LM_VECTOR_OP Mask greater(Doubles a, Doubles b) { return {vcgtq_f64(a.v, b.v)}; }
LM_VECTOR_OP Mask greaterEqual(Doubles a, Doubles b) { return {vcgeq_f64(a.v, b.v)}; }
LM_VECTOR_OP Mask isNaN(Doubles a) {
    return {vreinterpretq_u64_u32(vmvnq_u32(vreinterpretq_u32_u64(vceqq_f64(a.v, a.v))))};
}
LM_VECTOR_OP Mask both(Mask a, Mask b) { return {vandq_u64(a.v, b.v)}; }
LM_VECTOR_OP Mask either(Mask a, Mask b) { return {vorrq_u64(a.v, b.v)}; }
// Lanes of a that are not lanes of b.
LM_VECTOR_OP Mask without(Mask a, Mask b) { return {vbicq_u64(a.v, b.v)}; }
// ifSet in the mask's lanes, ifClear elsewhere.
LM_VECTOR_OP Doubles select(Mask m, Doubles ifSet, Doubles ifClear) { return {vbslq_f64(m.v, ifSet.v, ifClear.v)}; }
// a + b in the mask's lanes, a elsewhere.
LM_VECTOR_OP Doubles addWhere(Mask m, Doubles a, Doubles b) { return select(m, a + b, a); }
// Lane n as bit n, and back.
LM_VECTOR_OP unsigned laneBits(Mask m) {
    return static_cast<unsigned>((vgetq_lane_u64(m.v, 0) & 1) | ((vgetq_lane_u64(m.v, 1) & 1) << 1));
}
LM_VECTOR_OP Mask maskOfLanes(unsigned bits) {
    const uint64x2_t laneBit = {1, 2};
    return {vtstq_u64(vdupq_n_u64(bits), laneBit)};
}

// --- float samples ---------------------------------------------------------
// kLanes consecutive floats, each widened to double exactly.
LM_VECTOR_OP Doubles loadFloats(const float* p) { return {vcvt_f64_f32(vld1_f32(p))}; }
// Each lane rounded once to float, stored to kLanes consecutive floats.
LM_VECTOR_OP void storeFloats(float* p, Doubles x) { vst1_f32(p, vcvt_f32_f64(x.v)); }

// --- 32-bit integers and samples ------------------------------------------
LM_VECTOR_OP Ints splatInt(int x) { return {vdup_n_s32(x)}; }
// kLanes consecutive samples, widened without sign.
LM_VECTOR_OP Ints loadSamples(const std::uint8_t* p) { return {vset_lane_s32(p[1], vdup_n_s32(p[0]), 1)}; }
LM_VECTOR_OP Ints loadSamples(const std::uint16_t* p) { return {vset_lane_s32(p[1], vdup_n_s32(p[0]), 1)}; }
// The low 8 or 16 bits of each lane, stored to kLanes consecutive samples.
LM_VECTOR_OP void storeSamples(std::uint8_t* p, Ints x) {
    p[0] = static_cast<std::uint8_t>(vget_lane_s32(x.v, 0));
    p[1] = static_cast<std::uint8_t>(vget_lane_s32(x.v, 1));
}
LM_VECTOR_OP void storeSamples(std::uint16_t* p, Ints x) {
    p[0] = static_cast<std::uint16_t>(vget_lane_s32(x.v, 0));
    p[1] = static_cast<std::uint16_t>(vget_lane_s32(x.v, 1));
}
// kLanes integers stored to consecutive ints.
LM_VECTOR_OP void storeInts(std::int32_t* p, Ints x) { vst1_s32(p, x.v); }
LM_VECTOR_OP Ints operator+(Ints a, Ints b) { return {vadd_s32(a.v, b.v)}; }
LM_VECTOR_OP Ints operator-(Ints a, Ints b) { return {vsub_s32(a.v, b.v)}; }
// The smaller of a and b, both read as unsigned.
LM_VECTOR_OP Ints minUnsigned(Ints a, Ints b) {
    return {vreinterpret_s32_u32(vmin_u32(vreinterpret_u32_s32(a.v), vreinterpret_u32_s32(b.v)))};
}
// Exact conversion to double.
LM_VECTOR_OP Doubles toDoubles(Ints a) { return {vcvtq_f64_s64(vmovl_s32(a.v))}; }
// Truncation toward zero; lanes outside the int32 range give an unspecified value.
LM_VECTOR_OP Ints truncateToInts(Doubles a) { return {vmovn_s64(vcvtq_s64_f64(a.v))}; }
LM_VECTOR_OP Ints select(Mask m, Ints ifSet, Ints ifClear) { return {vbsl_s32(vmovn_u64(m.v), ifSet.v, ifClear.v)}; }
// table[index] per lane, from one scalar load per lane; the indices may be
// negative.
LM_VECTOR_OP Doubles lookup(const double* table, Ints index) {
    return {vcombine_f64(vld1_f64(table + vget_lane_s32(index.v, 0)), vld1_f64(table + vget_lane_s32(index.v, 1)))};
}
// table[index[n]] in lane n, the indices read from memory (where they were
// stored earlier: no moves from vector lanes).
LM_VECTOR_OP Doubles lookupStored(const double* table, const std::int32_t* index) {
    return {vcombine_f64(vld1_f64(table + index[0]), vld1_f64(table + index[1]))};
}
// tables[n][index[n]] in lane n, from one scalar load per lane.
LM_VECTOR_OP Doubles lookupEach(const double* const* tables, const unsigned* index) {
    return {vcombine_f64(vld1_f64(tables[0] + index[0]), vld1_f64(tables[1] + index[1]))};
}

// --- lookups near a symmetric table's centre -------------------------------
#include "platform/vector_no_near_lookup.h"

#undef LM_VECTOR_OP

}  // namespace lisselmark::neon

#endif
