// Constants of the correctly rounded exp, sin and cos, derived with
// scripts/derive_rounded_math_tables.py.
#ifndef LISSELMARK_WEIGHTS_ROUNDED_MATH_TABLES_H
#define LISSELMARK_WEIGHTS_ROUNDED_MATH_TABLES_H

#include <cstdint>

#include "weights/double_double.h"

namespace lisselmark::rounded_math {

struct Exp2Parts {
    double head;     // 27 significant bits: its product with 26 bits is exact
    double middle;   // the rest rounded: head + middle within 2^-80 of the value
    double nearest;  // the value rounded to nearest
};

struct SineCosine {
    DoubleDouble sin;
    DoubleDouble cos;
};

// Each value v as a pair hi + lo: hi = v rounded to nearest, lo = v - hi
// rounded to nearest, so |v - hi - lo| <= 2^-107 |v|.
extern const double kLn2By512[3];
extern const double k512ByLn2;
extern const double kPiBy512[3];
extern const double k512ByPi;
extern const Exp2Parts kExp2By512[512];
extern const SineCosine kSinCosPiBy512[514];

// The slow paths' constants, fixed point with 16 integer bits, truncated.
inline constexpr int kWidestLimbs = 8;
extern const std::uint64_t kLn2Limbs[kWidestLimbs];
extern const std::uint64_t kPiBy2Limbs[kWidestLimbs];
extern const std::uint64_t kPiLimbs[kWidestLimbs];

}  // namespace lisselmark::rounded_math

#endif
