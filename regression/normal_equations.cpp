#include "regression/normal_equations.h"

#include <cstddef>

#include "regression/normal_equation_sums.h"

namespace lisselmark {

// The fit is defined by dense products over a diagonal weight matrix W:
//     WX = W * X,  a = XT * WX,  WY = W * Y,  r = XT * WY,
// every sum starting at +0.0 and running in ascending index. This forms the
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
NormalEquations formNormalEquations(const double* values, const double* weights, int32_t validCols,
                                    int32_t validRows, int32_t firstCol, int32_t firstRow,
                                    int32_t diameter) {
    NormalEquationSums sums;
    const std::ptrdiff_t step = diameter;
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

}  // namespace lisselmark
