#ifndef LISSELMARK_REFERENCE_WEIGHTED_REGRESSION_FIT_H
#define LISSELMARK_REFERENCE_WEIGHTED_REGRESSION_FIT_H

#include <cstdint>

#include "estimators/fit/normal_equations.h"

// The fit of one window at a time, as plain calls: what the filter's batched
// fit gives for every window, and the oracle its tests and fuzzer compare with.
namespace lisselmark {

// Forms the normal equations of the valid block in one pass, without storing
// per-sample arrays. The arguments are those of weightedRegressionFit.
NormalEquations formNormalEquations(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                                    int32_t firstCol, int32_t firstRow, int32_t diameter);

// Fits value = b0 + b1*i + b2*j by weighted least squares to the valid block
// of a window and returns the plane's value at the window centre, rounded
// half up and limited to 0..peak (NaN gives 0).
//
// `values` and `weights` hold diameter x diameter doubles by window position
// (row-major); only the block of validRows x validCols elements starting at
// window position (firstRow, firstCol) is read. The block coordinates (i, j)
// count from that block's top-left sample; the centre sits at window position
// (radius, radius). Singular systems are solved through a pseudo-inverse that
// drops singular values at or below 2^-23. Allocates nothing.
int32_t weightedRegressionFit(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                              int32_t firstCol, int32_t firstRow, int32_t radius, int32_t diameter, int32_t peak);

}  // namespace lisselmark

#endif
