#ifndef LISSELMARK_REGRESSION_NORMAL_EQUATION_SUMS_H
#define LISSELMARK_REGRESSION_NORMAL_EQUATION_SUMS_H

#include "regression/normal_equations.h"

namespace lisselmark {

// The running sums behind the normal equations of a plane fit, one sample at
// a time in block order (rows from the top, each from the left). Whoever
// feeds the same samples in the same order gets the same bits: this is the
// one place the arithmetic is written down (see normal_equations.cpp for why
// it equals the dense products).
//
// The ten sums go in pairs through two-lane vectors; each lane does the one
// multiplication or addition its own sum needs, so the pairing changes
// nothing in the results.
class NormalEquationSums {
public:
    // A sample at block row i, block column j (exact small integers).
    void add(double i, double j, double w, double y) {
        const Pair ij = {i, j};
        const Pair wij = w * ij;  // w*i, w*j
        const double wy = w * y;
        s1y_ += Pair{w, wy};
        sij_ += wij;
        siiij_ += i * wij;
        sjijj_ += j * wij;
        siyjy_ += ij * wy;
    }

    NormalEquations equations() const {
        return NormalEquations{{{s1y_[0], sij_[0], sij_[1]},
                                {sij_[0], siiij_[0], siiij_[1]},
                                {sij_[1], sjijj_[0], sjijj_[1]}},
                               {s1y_[1], siyjy_[0], siyjy_[1]}};
    }

private:
    using Pair = double __attribute__((vector_size(16)));

    Pair s1y_ = {0.0, 0.0};    // w, w*y
    Pair sij_ = {0.0, 0.0};    // w*i, w*j
    Pair siiij_ = {0.0, 0.0};  // i*(w*i), i*(w*j)
    Pair sjijj_ = {0.0, 0.0};  // j*(w*i), j*(w*j)
    Pair siyjy_ = {0.0, 0.0};  // i*(w*y), j*(w*y)
};

}  // namespace lisselmark

#endif
