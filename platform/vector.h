#ifndef LISSELMARK_PLATFORM_VECTOR_H
#define LISSELMARK_PLATFORM_VECTOR_H

// The vector layer of the level a kernel source is being compiled for. The
// build compiles each kernel source once per vector level, with that level's
// flags and LISSELMARK_LEVEL naming its namespace (cmake/VectorLevels.cmake).
//
// Every level offers the same small set of operations on `Doubles` (kLanes
// doubles), `Mask` (one flag per lane) and `Ints` (kLanes 32-bit integers):
// lane-wise IEEE arithmetic, a real fused multiply-add, comparisons with the
// scalar operators' NaN rules, select, table lookup, sample loads and
// stores. Nothing sums across lanes, so no level can reassociate a sum.

#if defined(LISSELMARK_LEVEL_AVX2)
#include "platform/vector_avx2.h"
#elif defined(LISSELMARK_LEVEL_AVX512)
#include "platform/vector_avx512.h"
#elif defined(LISSELMARK_LEVEL_NEON)
#include "platform/vector_neon.h"
#elif defined(LISSELMARK_LEVEL_SCALAR)
#include "platform/vector_scalar.h"
#else
#error "platform/vector.h is only for sources compiled once per vector level"
#endif

#endif
