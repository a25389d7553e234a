#ifndef LISSELMARK_REGRESSION_PSEUDO_INVERSE_SOLVE_H
#define LISSELMARK_REGRESSION_PSEUDO_INVERSE_SOLVE_H

#include "platform/exact_arithmetic.h"

namespace lisselmark {

// Singular values at or below this absolute bound count as zero.
inline constexpr double kSingularValueFloor = 1.1920928955078125e-07;  // 2^-23

// b = V * diag(inv) * U^T * r, with inv[j] = 1 / d[j] where |d[j]| exceeds
// the floor or d[j] is NaN, and 0 elsewhere. The pseudo-inverse is formed
// entry by entry, P[p][q] = sum_j V[p][j] * (U[q][j] * inv[j]), and then
// b[p] = sum_q P[p][q] * r[q], every sum from +0.0 in ascending index.
void solveByPseudoInverse(const double (&u)[3][3], const double (&d)[3], const double (&v)[3][3], const double (&r)[3],
                          double (&b)[3]);

}  // namespace lisselmark

#endif
