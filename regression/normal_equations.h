#ifndef LISSELMARK_REGRESSION_NORMAL_EQUATIONS_H
#define LISSELMARK_REGRESSION_NORMAL_EQUATIONS_H

#include <cstdint>

namespace lisselmark {

// The 3 x 3 weighted normal equations a * b = r of a plane fit over block
// coordinates (1, i, j).
struct NormalEquations {
    double a[3][3];
    double r[3];
};

// Forms the normal equations of the valid block in one pass, without storing
// per-sample arrays. The arguments are those of weightedRegressionFit.
NormalEquations formNormalEquations(const double* values, const double* weights, int32_t validCols,
                                    int32_t validRows, int32_t firstCol, int32_t firstRow,
                                    int32_t diameter);

}  // namespace lisselmark

#endif
