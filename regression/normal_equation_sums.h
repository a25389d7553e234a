#ifndef LISSELMARK_REGRESSION_NORMAL_EQUATION_SUMS_H
#define LISSELMARK_REGRESSION_NORMAL_EQUATION_SUMS_H

#include "regression/normal_equations.h"

namespace lisselmark {

// The running sums behind the normal equations of a plane fit, one sample at
// a time in block order (rows from the top, each from the left). Whoever
// feeds the same samples in the same order gets the same bits: this is the
// one place the arithmetic is written down (see normal_equations.cpp for why
// it equals the dense products).
class NormalEquationSums {
public:
    // A sample at block row i, block column j (exact small integers).
    void add(double i, double j, double w, double y) {
        const double wi = w * i;
        const double wj = w * j;
        const double wy = w * y;
        s1_ = s1_ + w;
        si_ = si_ + wi;
        sj_ = sj_ + wj;
        sii_ = sii_ + i * wi;
        sij_ = sij_ + i * wj;
        sji_ = sji_ + j * wi;
        sjj_ = sjj_ + j * wj;
        sy_ = sy_ + wy;
        siy_ = siy_ + i * wy;
        sjy_ = sjy_ + j * wy;
    }

    NormalEquations equations() const {
        return NormalEquations{{{s1_, si_, sj_}, {si_, sii_, sij_}, {sj_, sji_, sjj_}}, {sy_, siy_, sjy_}};
    }

private:
    double s1_ = 0.0, si_ = 0.0, sj_ = 0.0;     // w, w*i, w*j
    double sii_ = 0.0, sij_ = 0.0, sji_ = 0.0;  // i*(w*i), i*(w*j), j*(w*i)
    double sjj_ = 0.0;                          // j*(w*j)
    double sy_ = 0.0, siy_ = 0.0, sjy_ = 0.0;   // w*y, i*(w*y), j*(w*y)
};

}  // namespace lisselmark

#endif
