#ifndef LISSELMARK_PLATFORM_VECTOR_SCALAR_H
#define LISSELMARK_PLATFORM_VECTOR_SCALAR_H

// The vector layer with one lane of plain doubles: the scalar level's
// portable kernels are built over it (see platform/vector.h), with the same
// operations as every other level. Baseline code, no special instructions.

#include <cstdint>

#include "platform/fused_multiply_add.h"

namespace lisselmark::scalar {

inline constexpr int kLanes = 1;

// The widest of the compiler's generic vectors (vector_size) that the
// level's kernels use: wider ones are split into pieces that are slow.
inline constexpr int kGenericVectorBytes = 32;

struct Doubles {
    double v;
};
struct Mask {
    bool v;
};
struct Ints {
    std::int32_t v;
};

#define LM_VECTOR_OP [[gnu::always_inline]] inline

// --- doubles ---------------------------------------------------------------
LM_VECTOR_OP Doubles splat(double x) { return {x}; }
LM_VECTOR_OP Doubles zeros() { return {0.0}; }
LM_VECTOR_OP Doubles load(const double* p) { return {*p}; }
LM_VECTOR_OP void store(double* p, Doubles x) { *p = x.v; }
LM_VECTOR_OP Doubles operator+(Doubles a, Doubles b) { return {a.v + b.v}; }
LM_VECTOR_OP Doubles operator-(Doubles a, Doubles b) { return {a.v - b.v}; }
LM_VECTOR_OP Doubles operator*(Doubles a, Doubles b) { return {a.v * b.v}; }
LM_VECTOR_OP Doubles operator/(Doubles a, Doubles b) { return {a.v / b.v}; }
LM_VECTOR_OP Doubles squareRoot(Doubles a) { return {__builtin_sqrt(a.v)}; }
// The smaller of a and b (neither NaN, and not two zeros of opposite signs,
// of which the levels' instructions pick differently).
LM_VECTOR_OP Doubles minimum(Doubles a, Doubles b) { return {b.v < a.v ? b.v : a.v}; }
// a * b + c with a single rounding.
LM_VECTOR_OP Doubles mulAdd(Doubles a, Doubles b, Doubles c) { return {fusedMultiplyAdd(a.v, b.v, c.v)}; }
// The sign bit flipped, cleared, or taken from y (|x| signed like y).
LM_VECTOR_OP Doubles operator-(Doubles a) { return {-a.v}; }
LM_VECTOR_OP Doubles magnitude(Doubles a) { return {__builtin_fabs(a.v)}; }
LM_VECTOR_OP Doubles signedLike(Doubles x, Doubles y) { return {__builtin_copysign(x.v, y.v)}; }
LM_VECTOR_OP double laneOf(const Doubles& x, int) { return x.v; }
LM_VECTOR_OP void setLane(Doubles& x, int, double value) { x.v = value; }

// --- comparisons and masks -------------------------------------------------
LM_VECTOR_OP Mask equal(Doubles a, Doubles b) { return {a.v == b.v}; }
LM_VECTOR_OP Mask notEqual(Doubles a, Doubles b) { return {a.v != b.v}; }
LM_VECTOR_OP Mask less(Doubles a, Doubles b) { return {a.v < b.v}; }
LM_VECTOR_OP Mask lessEqual(Doubles a, Doubles b) { return {a.v <= b.v}; }
LM_VECTOR_OP Mask greater(Doubles a, Doubles b) { return {a.v > b.v}; }
LM_VECTOR_OP Mask greaterEqual(Doubles a, Doubles b) { return {a.v >= b.v}; }
LM_VECTOR_OP Mask isNaN(Doubles a) { return {a.v != a.v}; }
LM_VECTOR_OP Mask both(Mask a, Mask b) { return {a.v && b.v}; }
LM_VECTOR_OP Mask either(Mask a, Mask b) { return {a.v || b.v}; }
// Lanes of a that are not lanes of b.
LM_VECTOR_OP Mask without(Mask a, Mask b) { return {a.v && !b.v}; }
LM_VECTOR_OP Doubles select(Mask m, Doubles ifSet, Doubles ifClear) { return m.v ? ifSet : ifClear; }
// a + b in the mask's lanes, a elsewhere.
LM_VECTOR_OP Doubles addWhere(Mask m, Doubles a, Doubles b) { return m.v ? a + b : a; }
LM_VECTOR_OP unsigned laneBits(Mask m) { return m.v ? 1u : 0u; }
LM_VECTOR_OP Mask maskOfLanes(unsigned bits) { return {(bits & 1u) != 0}; }

// --- float samples ---------------------------------------------------------
LM_VECTOR_OP Doubles loadFloats(const float* p) { return {static_cast<double>(*p)}; }
LM_VECTOR_OP void storeFloats(float* p, Doubles x) { *p = static_cast<float>(x.v); }

// --- 32-bit integers and samples ------------------------------------------
LM_VECTOR_OP Ints splatInt(int x) { return {x}; }
// A sample, widened without sign.
LM_VECTOR_OP Ints loadSamples(const std::uint8_t* p) { return {*p}; }
LM_VECTOR_OP Ints loadSamples(const std::uint16_t* p) { return {*p}; }
// The low 8 or 16 bits of the lane.
LM_VECTOR_OP void storeSamples(std::uint8_t* p, Ints x) { *p = static_cast<std::uint8_t>(x.v); }
LM_VECTOR_OP void storeSamples(std::uint16_t* p, Ints x) { *p = static_cast<std::uint16_t>(x.v); }
// Wrapping, as the vector lanes wrap.
LM_VECTOR_OP Ints operator+(Ints a, Ints b) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v) + static_cast<std::uint32_t>(b.v))};
}
LM_VECTOR_OP Ints operator-(Ints a, Ints b) {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(a.v) - static_cast<std::uint32_t>(b.v))};
}
// The smaller of a and b, both read as unsigned.
LM_VECTOR_OP Ints minUnsigned(Ints a, Ints b) {
    return static_cast<std::uint32_t>(b.v) < static_cast<std::uint32_t>(a.v) ? b : a;
}
// Exact conversion to double.
LM_VECTOR_OP Doubles toDoubles(Ints a) { return {static_cast<double>(a.v)}; }
// Truncation toward zero of a value inside the int32 range.
LM_VECTOR_OP Ints truncateToInts(Doubles a) { return {static_cast<std::int32_t>(a.v)}; }
LM_VECTOR_OP Ints select(Mask m, Ints ifSet, Ints ifClear) { return m.v ? ifSet : ifClear; }
LM_VECTOR_OP void storeInts(std::int32_t* p, Ints x) { *p = x.v; }
LM_VECTOR_OP Doubles lookup(const double* table, Ints index) { return {table[index.v]}; }
LM_VECTOR_OP Doubles lookupStored(const double* table, const std::int32_t* index) { return {table[*index]}; }
LM_VECTOR_OP Doubles lookupEach(const double* const* tables, const unsigned* index) {
    return {tables[0][index[0]]};
}

// --- lookups near a symmetric table's centre -------------------------------
#include "platform/vector_no_near_lookup.h"

#undef LM_VECTOR_OP

}  // namespace lisselmark::scalar

#endif
