/*
 * Fits one window by accumulating weighted normal equations over its valid block, then solving
 * them for the plane's value at the window centre, with both steps counting rows and columns from
 * the block's first sample.
 */
#include "weighted_regression_fit.h"

#include <cstddef>

#include "estimators/fit/normal_equation_sums.h"
#include "estimators/fit/plane_at_centre.h"

namespace lisselmark {
namespace {

// radius - first, computed as an integer without overflow and converted.
double centreOffset(int32_t radius, int32_t first) { return static_cast<double>(static_cast<int64_t>(radius) - first); }

}  // namespace

NormalEquations formNormalEquations(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                                    int32_t firstCol, int32_t firstRow, int32_t diameter) {
    NormalEquationSums sums;
    const std::ptrdiff_t step = diameter;
    // The arrays are indexed by window position, so rows stay `diameter` apart even when the block
    // is narrower: with diameter 5, firstRow 1 and firstCol 2, start is 7 and the next row begins
    // at 12.
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(firstRow) * step + firstCol;
    for (int32_t row = 0; row < validRows; ++row) {
        const double* valueRow = values + start + row * step;
        const double* weightRow = weights + start + row * step;
        const double i = static_cast<double>(row);
        for (int32_t col = 0; col < validCols; ++col)
            sums.add(i, static_cast<double>(col), weightRow[col], valueRow[col]);
    }
    return sums.equations();
}

int32_t weightedRegressionFit(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                              int32_t firstCol, int32_t firstRow, int32_t radius, int32_t diameter, int32_t peak) {
    const NormalEquations eq = formNormalEquations(values, weights, validCols, validRows, firstCol, firstRow, diameter);
    // With radius 2 and firstRow 1, the centre lies at i = 1 of the block.
    return fitPlaneAtCentre(eq, centreOffset(radius, firstRow), centreOffset(radius, firstCol), peak);
}

}  // namespace lisselmark
