#ifndef LISSELMARK_REGRESSION_PLANE_AT_CENTRE_H
#define LISSELMARK_REGRESSION_PLANE_AT_CENTRE_H

#include <cstdint>

#include "estimators/fit/normal_equations.h"

namespace lisselmark {

// b0 + b1 * centreRow + b2 * centreCol, the row term added first.
[[gnu::always_inline]] inline double fittedValueAtCentre(const double (&b)[3], double centreRow, double centreCol) {
    return b[0] + b[1] * centreRow + b[2] * centreCol;
}

// An integer plane's sample from a fitted value: plus 0.5, truncated toward
// zero and limited to 0..peak; NaN gives 0.
int32_t roundFittedValue(double fitted, int32_t peak);

// Solves the normal equations (decomposition and pseudo-inverse) and returns
// the plane's value at the centre, which sits at (centreRow, centreCol) in
// block coordinates: unrounded, and rounded for an integer plane.
double fitPlaneValueAtCentre(const NormalEquations& eq, double centreRow, double centreCol);
int32_t fitPlaneAtCentre(const NormalEquations& eq, double centreRow, double centreCol, int32_t peak);

}  // namespace lisselmark

#endif
