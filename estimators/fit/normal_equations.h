#ifndef LISSELMARK_REGRESSION_NORMAL_EQUATIONS_H
#define LISSELMARK_REGRESSION_NORMAL_EQUATIONS_H

#include "platform/exact_arithmetic.h"

namespace lisselmark {

// The 3 x 3 weighted normal equations a * b = r of a plane fit over block
// coordinates (1, i, j).
struct NormalEquations {
    double a[3][3];
    double r[3];
};

}  // namespace lisselmark

#endif
