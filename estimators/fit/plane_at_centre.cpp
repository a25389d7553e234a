/*
 * Decomposes a copy of one window's summed equations, solves for the plane's coefficients and
 * evaluates them at the centre; rounding for integer planes is a separate last step.
 */
#include "estimators/fit/plane_at_centre.h"

#include <cmath>

#include "estimators/fit/pseudo_inverse_solve.h"
#include "estimators/fit/svd3x3.h"

namespace lisselmark {

int32_t roundFittedValue(double fitted, int32_t peak) {
    // The limiting is done in double so that no out-of-range value is
    // converted.
    const double shifted = fitted + 0.5;
    // NaN compares false with both limits below, so it would reach the integer conversion, which
    // is undefined for it.
    if (std::isnan(shifted)) return 0;
    double t = std::trunc(shifted);
    if (t < 0.0) t = 0.0;
    // With peak 255, 300.2 becomes 300 and then 255; an infinite value also ends at a limit.
    if (t > static_cast<double>(peak)) t = static_cast<double>(peak);
    return static_cast<int32_t>(t);
}

double fitPlaneValueAtCentre(const NormalEquations& eq, double centreRow, double centreCol) {
    double u[3][3];  // the decomposition overwrites a with U
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) u[p][q] = eq.a[p][q];
    double sv[3];
    double v[3][3] = {};
    decomposeSvd3x3(u, sv, v);

    double b[3];
    solveByPseudoInverse(u, sv, v, eq.r, b);
    return fittedValueAtCentre(b, centreRow, centreCol);
}

int32_t fitPlaneAtCentre(const NormalEquations& eq, double centreRow, double centreCol, int32_t peak) {
    return roundFittedValue(fitPlaneValueAtCentre(eq, centreRow, centreCol), peak);
}

}  // namespace lisselmark
