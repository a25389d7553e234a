/*
 * Fits a weighted plane to the valid part of a block and returns its rounded, limited value at the
 * block's centre.
 */
#include "regression/weighted_regression_fit.h"

#include "regression/normal_equations.h"
#include "regression/plane_at_centre.h"

namespace lisselmark {
namespace {

// radius - first, computed as an integer without overflow and converted.
double centreOffset(int32_t radius, int32_t first) {
    // The fit counts rows and columns from the first valid one, so radius 3 with first 1 puts the
    // centre at 2.
    return static_cast<double>(static_cast<int64_t>(radius) - first);
}

}  // namespace

int32_t weightedRegressionFit(const double* values, const double* weights, int32_t validCols,
                              int32_t validRows, int32_t firstCol, int32_t firstRow, int32_t radius,
                              int32_t diameter, int32_t peak) {
    const NormalEquations eq =
        formNormalEquations(values, weights, validCols, validRows, firstCol, firstRow, diameter);
    // The row offset goes first, matching i as the second coordinate.
    return fitPlaneAtCentre(eq, centreOffset(radius, firstRow), centreOffset(radius, firstCol), peak);
}

}  // namespace lisselmark
