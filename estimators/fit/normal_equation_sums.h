#ifndef LISSELMARK_REGRESSION_NORMAL_EQUATION_SUMS_H
#define LISSELMARK_REGRESSION_NORMAL_EQUATION_SUMS_H

#include "estimators/fit/normal_equations.h"

namespace lisselmark {

// The running sums behind the normal equations of a plane fit, one sample at
// a time in block order (rows from the top, each from the left). Whoever
// feeds the same samples in the same order gets the same bits: this is the
// one place the arithmetic is written down.
//
// The fit is defined by dense products over a diagonal weight matrix W:
//     WX = W * X,  a = XT * WX,  WY = W * Y,  r = XT * WY,
// every sum starting at +0.0 and running in ascending index. These sums form the
// same numbers directly, bit for bit:
//
// - An entry WX[k][q] is +0.0 plus w_k * X[k][q] plus products of W's zeros
//   with the finite coordinates, each of which is a zero. Adding a zero to a
//   partial sum that started at +0.0 never changes it, so WX[k][q] is
//   w_k * X[k][q] up to the sign of a zero; the same holds for WY[k] and
//   w_k * Y[k] whenever all values are finite.
// - a[p][q] = sum_k XT[p][k] * WX[k][q] adds the same products in the same
//   order here. A zero's sign cannot matter: the sum starts at +0.0, and a
//   round-to-nearest sum that holds +0.0 or anything else stays the same
//   when a zero of either sign is added.
// - A coordinate of 1 multiplies exactly, and a product commutes exactly, so
//   1 * (w * i) == i * (w * 1): a[0][q] == a[q][0] bit for bit and those
//   sums are formed once. i * (w * j) and j * (w * i) may round differently
//   and are both formed.
//
// This covers any weights (zero of either sign, denormal, huge, infinite or
// NaN; a zero coordinate times an infinite weight gives NaN here as in the
// dense product) and finite sample values. A non-finite value would make the
// dense W * Y NaN in every entry through W's zeros; sample values never are.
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
        return NormalEquations{
            {{s1y_[0], sij_[0], sij_[1]}, {sij_[0], siiij_[0], siiij_[1]}, {sij_[1], sjijj_[0], sjijj_[1]}},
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
