#include "regression/normal_equations.h"

#include <cstddef>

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
    double s1 = 0.0, si = 0.0, sj = 0.0;        // sums of w, w*i, w*j
    double sii = 0.0, sij = 0.0, sji = 0.0;     // i*(w*i), i*(w*j), j*(w*i)
    double sjj = 0.0;                           // j*(w*j)
    double sy = 0.0, siy = 0.0, sjy = 0.0;      // w*y, i*(w*y), j*(w*y)

    const std::ptrdiff_t step = diameter;
    const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(firstRow) * step + firstCol;
    for (int32_t row = 0; row < validRows; ++row) {
        const double* valueRow = values + start + row * step;
        const double* weightRow = weights + start + row * step;
        const double i = static_cast<double>(row);
        for (int32_t col = 0; col < validCols; ++col) {
            const double j = static_cast<double>(col);
            const double w = weightRow[col];
            const double wi = w * i;
            const double wj = w * j;
            const double wy = w * valueRow[col];
            s1 = s1 + w;
            si = si + wi;
            sj = sj + wj;
            sii = sii + i * wi;
            sij = sij + i * wj;
            sji = sji + j * wi;
            sjj = sjj + j * wj;
            sy = sy + wy;
            siy = siy + i * wy;
            sjy = sjy + j * wy;
        }
    }

    return NormalEquations{{{s1, si, sj}, {si, sii, sij}, {sj, sji, sjj}}, {sy, siy, sjy}};
}

}  // namespace lisselmark
