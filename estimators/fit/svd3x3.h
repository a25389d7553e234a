#ifndef LISSELMARK_REGRESSION_SVD3X3_H
#define LISSELMARK_REGRESSION_SVD3X3_H

#include "platform/exact_arithmetic.h"

namespace lisselmark {

// Singular value decomposition a = U * diag(d) * V^T of a 3 x 3 matrix by
// Householder bidiagonalisation and implicit-shift QR sweeps (at most 30 per
// singular value). U replaces `a`; V gets the right singular vectors in its
// columns. The singular values are left unsorted, in the order the sweeps
// leave them; one that has not converged keeps the value (and sign) it has.
void decomposeSvd3x3(double (&a)[3][3], double (&d)[3], double (&v)[3][3]);

// One step of the diagonalisation on its own, for decompositions run side by
// side: with d[l-1] negligible against the norm bound, rotates e[l..k] into
// d against it, turning the columns l-1 and l..k of U (in a) along. e is
// left as it is; the caller goes on to the convergence test with the same l.
void cancelAgainstNegligibleDiagonal(double (&a)[3][3], double (&d)[3], const double (&e)[3], int l, int k,
                                     double norm);

}  // namespace lisselmark

#endif
