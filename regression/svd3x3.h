#ifndef LISSELMARK_REGRESSION_SVD3X3_H
#define LISSELMARK_REGRESSION_SVD3X3_H

namespace lisselmark {

// Singular value decomposition a = U * diag(d) * V^T of a 3 x 3 matrix by
// Householder bidiagonalisation and implicit-shift QR sweeps (at most 30 per
// singular value). U replaces `a`; V gets the right singular vectors in its
// columns. The singular values are left unsorted, in the order the sweeps
// leave them; one that has not converged keeps the value (and sign) it has.
void decomposeSvd3x3(double (&a)[3][3], double (&d)[3], double (&v)[3][3]);

}  // namespace lisselmark

#endif
