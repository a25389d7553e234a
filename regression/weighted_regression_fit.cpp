#include "regression/weighted_regression_fit.h"

#include <cmath>

#include "regression/normal_equations.h"
#include "regression/pseudo_inverse_solve.h"
#include "regression/svd3x3.h"

namespace lisselmark {
namespace {

// v + 0.5 truncated toward zero, limited to 0..peak; NaN gives 0. The
// limiting is done in double so that no out-of-range value is converted.
int32_t roundAndClamp(double v, int32_t peak) {
    const double shifted = v + 0.5;
    if (std::isnan(shifted)) return 0;
    double t = std::trunc(shifted);
    if (t < 0.0) t = 0.0;
    if (t > static_cast<double>(peak)) t = static_cast<double>(peak);
    return static_cast<int32_t>(t);
}

}  // namespace

int32_t weightedRegressionFit(const double* values, const double* weights, int32_t validCols,
                              int32_t validRows, int32_t firstCol, int32_t firstRow, int32_t radius,
                              int32_t diameter, int32_t peak) {
    NormalEquations eq =
        formNormalEquations(values, weights, validCols, validRows, firstCol, firstRow, diameter);

    double (&u)[3][3] = eq.a;  // the decomposition overwrites a with U
    double sv[3];
    double v[3][3] = {};
    decomposeSvd3x3(u, sv, v);

    double b[3];
    solveByPseudoInverse(u, sv, v, eq.r, b);

    // The centre in block coordinates; the row term is added first.
    const double centreRow = static_cast<double>(static_cast<int64_t>(radius) - firstRow);
    const double centreCol = static_cast<double>(static_cast<int64_t>(radius) - firstCol);
    const double fitted = b[0] + b[1] * centreRow + b[2] * centreCol;
    return roundAndClamp(fitted, peak);
}

}  // namespace lisselmark
