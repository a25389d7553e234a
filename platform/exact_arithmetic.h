#ifndef LISSELMARK_PLATFORM_EXACT_ARITHMETIC_H
#define LISSELMARK_PLATFORM_EXACT_ARITHMETIC_H

// Included by the code whose results are fixed to the bit (kernels, tables,
// estimators, the fit): such code must never be built in a way that lets the
// compiler round differently.

// -ffast-math (also implied by -Ofast) reassociates sums, drops signed zeros
// and assumes no NaN; both compilers announce it.
#if defined(__FAST_MATH__)
#error "built with -ffast-math or -Ofast: the filter's results would no longer be exact to the bit"
#endif

// Fusing a multiply and an add on the compiler's own initiative changes the
// rounding. Neither g++ nor clang tells the preprocessor which -ffp-contract
// mode is in force (their predefined macros are the same under off, on and
// fast), so the build passes -ffp-contract=off and this macro in one option
// (CMakeLists.txt), and a build that did not pass it stops here. A test
// (tests/scripts/exact_compile_flags.cmake) checks that no option given later
// on a target or file undoes it.
#if !defined(LISSELMARK_FP_CONTRACT_OFF)
#error "built without -ffp-contract=off: build with the project's CMake files, which pass it"
#endif

#endif
