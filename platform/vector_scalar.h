#ifndef LISSELMARK_PLATFORM_VECTOR_SCALAR_H
#define LISSELMARK_PLATFORM_VECTOR_SCALAR_H

// The vector layer with one lane of plain doubles, for the kernels whose
// scheme of work pays at the scalar level too (see platform/vector.h). Only
// the operations those kernels use; baseline code, no special instructions.

#include <cstdint>

#include "platform/fused_multiply_add.h"

namespace lisselmark::scalar {

inline constexpr int kLanes = 1;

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
// The smaller of a and b (neither NaN).
LM_VECTOR_OP Doubles minimum(Doubles a, Doubles b) { return {b.v < a.v ? b.v : a.v}; }
// a * b + c with a single rounding.
LM_VECTOR_OP Doubles mulAdd(Doubles a, Doubles b, Doubles c) { return {fusedMultiplyAdd(a.v, b.v, c.v)}; }
LM_VECTOR_OP Doubles magnitude(Doubles a) { return {__builtin_fabs(a.v)}; }
LM_VECTOR_OP double laneOf(const Doubles& x, int) { return x.v; }

// --- comparisons and masks -------------------------------------------------
LM_VECTOR_OP Mask less(Doubles a, Doubles b) { return {a.v < b.v}; }
LM_VECTOR_OP Mask greater(Doubles a, Doubles b) { return {a.v > b.v}; }
LM_VECTOR_OP Mask greaterEqual(Doubles a, Doubles b) { return {a.v >= b.v}; }
LM_VECTOR_OP Mask notEqual(Doubles a, Doubles b) { return {a.v != b.v}; }
LM_VECTOR_OP Mask both(Mask a, Mask b) { return {a.v && b.v}; }
LM_VECTOR_OP Doubles select(Mask m, Doubles ifSet, Doubles ifClear) { return m.v ? ifSet : ifClear; }
LM_VECTOR_OP unsigned laneBits(Mask m) { return m.v ? 1u : 0u; }
LM_VECTOR_OP Mask maskOfLanes(unsigned bits) { return {(bits & 1u) != 0}; }

// --- float samples ---------------------------------------------------------
LM_VECTOR_OP Doubles loadFloats(const float* p) { return {static_cast<double>(*p)}; }
LM_VECTOR_OP void storeFloats(float* p, Doubles x) { *p = static_cast<float>(x.v); }

// --- 32-bit integers -------------------------------------------------------
// Truncation toward zero of a value inside the int32 range.
LM_VECTOR_OP Ints truncateToInts(Doubles a) { return {static_cast<std::int32_t>(a.v)}; }
LM_VECTOR_OP void storeInts(std::int32_t* p, Ints x) { *p = x.v; }
LM_VECTOR_OP Doubles lookup(const double* table, Ints index) { return {table[index.v]}; }
LM_VECTOR_OP Doubles lookupStored(const double* table, const std::int32_t* index) { return {table[*index]}; }

#undef LM_VECTOR_OP

}  // namespace lisselmark::scalar

#endif
