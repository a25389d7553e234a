/*
 * Solves for the three plane coefficients from a decomposed matrix, dropping directions whose
 * singular value is too small to divide by.
 */
#include "estimators/fit/pseudo_inverse_solve.h"

#include <cmath>

namespace lisselmark {

void solveByPseudoInverse(const double (&u)[3][3], const double (&d)[3], const double (&v)[3][3], const double (&r)[3],
                          double (&b)[3]) {
    double inv[3];
    for (int j = 0; j < 3; ++j) {
        // NaN fails the comparison, so it is kept explicitly and carries through to every
        // coefficient.
        const bool kept = std::fabs(d[j]) > kSingularValueFloor || std::isnan(d[j]);
        // For example, 1e-7 gives 0 rather than 1e7.
        inv[j] = kept ? 1.0 / d[j] : 0.0;
    }
    for (int p = 0; p < 3; ++p) {
        double pinv[3];
        for (int q = 0; q < 3; ++q) {
            double sum = 0.0;
            for (int j = 0; j < 3; ++j) sum = sum + v[p][j] * (u[q][j] * inv[j]);
            pinv[q] = sum;
        }
        double sum = 0.0;
        for (int q = 0; q < 3; ++q) sum = sum + pinv[q] * r[q];
        b[p] = sum;
    }
}

}  // namespace lisselmark
