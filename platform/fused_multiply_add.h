// a * b + c rounded once, to nearest even, on every platform.
#ifndef LISSELMARK_PLATFORM_FUSED_MULTIPLY_ADD_H
#define LISSELMARK_PLATFORM_FUSED_MULTIPLY_ADD_H

#include <cmath>

namespace lisselmark {

// The correctly rounded fused multiply-add computed with integers only, for
// C runtimes whose fma is not correctly rounded.
double exactFusedMultiplyAdd(double a, double b, double c) noexcept;

// std::fma where the C runtime's is correctly rounded (glibc's, and the
// instruction itself on aarch64); the MinGW runtime's is not, so Windows
// builds take the integer one. The choice depends on the target alone, never
// on per-file instruction flags. Always inlined: a copy emitted in a file
// built for a vector level would hold that level's instructions (FMA), and
// the linker could hand it to baseline callers.
[[gnu::always_inline]] inline double fusedMultiplyAdd(double a, double b, double c) noexcept {
#if defined(_WIN32)
    return exactFusedMultiplyAdd(a, b, c);
#else
    return std::fma(a, b, c);
#endif
}

}  // namespace lisselmark

#endif
