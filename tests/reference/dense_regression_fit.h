#ifndef LISSELMARK_TESTS_REFERENCE_DENSE_REGRESSION_FIT_H
#define LISSELMARK_TESTS_REFERENCE_DENSE_REGRESSION_FIT_H

#include <cstdint>

namespace lisselmark::reference {

// The weighted plane fit done the long way: design matrix, zero-filled dense
// n x n weight matrix and plain matrix products, with its own transcription
// of the decomposition. Same parameters and result as weightedRegressionFit.
int32_t denseRegressionFit(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                           int32_t firstCol, int32_t firstRow, int32_t radius, int32_t diameter, int32_t peak);

// The fitted plane's value at the centre before any rounding (what float
// planes round to float).
double denseRegressionFitValue(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                               int32_t firstCol, int32_t firstRow, int32_t radius, int32_t diameter);

// Its decomposition on its own: a = U diag(d) V^T, U written over a.
void decomposeSvd3x3(double a[3][3], double d[3], double V[3][3]);

}  // namespace lisselmark::reference

#endif
