/*
 * Fits a plane to a weighted window by solving the normal equations with a singular value
 * decomposition, and reads the plane at the window's centre. denseRegressionFitValue packs the
 * valid part of the window, forms the 3 x 3 matrix A and the vector R, has decomposeSvd3x3 split
 * A, and applies the pseudo-inverse to R. denseRegressionFit rounds and limits that value for
 * integer samples. Each call allocates its own buffers, so nothing carries over between windows.
 */
#include "dense_regression_fit.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lisselmark::reference {
namespace {

// The blocks come from malloc and calloc, so they must go back through free rather than delete[].
struct FreeDeleter {
    void operator()(double* p) const { std::free(p); }
};
using HeapBlock = std::unique_ptr<double[], FreeDeleter>;

// Contents are indeterminate, so each block from here is filled before it is read. The extra byte
// keeps the request above zero when count is 0.
HeapBlock allocate(std::size_t count) {
    return HeapBlock(static_cast<double*>(std::malloc(count * sizeof(double) + 1)));
}

// Needed for W, where just the diagonal is written afterwards.
HeapBlock allocateZeroed(std::size_t count) {
    return HeapBlock(static_cast<double*>(std::calloc(count + 1, sizeof(double))));
}

// Square root of p * p + q * q, with the larger magnitude factored out so that the squares do not
// overflow: hyp(3, 4) is 4 * sqrt(1 + 0.5625) = 5. The zero case avoids 0 / 0, and its ap <= aq
// test lets a NaN p reach the last line and stay NaN.
double hyp(double p, double q) {
    const double ap = std::fabs(p);
    const double aq = std::fabs(q);
    if (ap > aq) return ap * std::sqrt(1.0 + (aq / ap) * (aq / ap));
    if (ap <= aq && q == 0.0) return 0.0;
    return aq * std::sqrt(1.0 + (ap / aq) * (ap / aq));
}

// |x| carrying the sign bit of y.
double signedLike(double x, double y) { return std::signbit(y) ? -std::fabs(x) : std::fabs(x); }

}  // namespace

// Householder reflections first reduce a to a diagonal d and a superdiagonal e, where e[i] couples
// columns i - 1 and i and e[0] stays 0. The reflections are then multiplied out into V and, in
// place, into U. Finally, shifted QR sweeps drive e to zero, from the last singular value to the
// first. The values are not sorted.
void decomposeSvd3x3(double a[3][3], double d[3], double V[3][3]) {
    double e[3] = {0.0, 0.0, 0.0};
    double g = 0.0, scale = 0.0, N = 0.0, s = 0.0, f = 0.0, h = 0.0;
    int l = 0;

    // Bidiagonal form.
    for (int i = 0; i <= 2; i++) {
        l = i + 1;
        // g and scale still hold the row reflection of the previous pass, so this must precede the
        // resets.
        e[i] = scale * g;
        g = 0.0;
        s = 0.0;
        scale = 0.0;
        for (int k = i; k <= 2; k++) scale += std::fabs(a[k][i]);
        if (scale != 0.0) {
            for (int k = i; k <= 2; k++) {
                a[k][i] /= scale;
                s += a[k][i] * a[k][i];
            }
            f = a[i][i];
            // Taking the sign opposite to f keeps f - g from cancelling. A column (3, 4, 0) has
            // scale 7 and g = -5/7, so d[i] becomes -5; negative values are turned round during
            // diagonalisation.
            g = -signedLike(std::sqrt(s), f);
            h = f * g - s;
            a[i][i] = f - g;
            for (int c = l; c <= 2; c++) {
                double t = 0.0;
                for (int k = i; k <= 2; k++) t += a[k][i] * a[k][c];
                double fp = t / h;
                for (int k = i; k <= 2; k++) a[k][c] += fp * a[k][i];
            }
            for (int k = i; k <= 2; k++) a[k][i] *= scale;
        }
        d[i] = scale * g;
        g = 0.0;
        s = 0.0;
        scale = 0.0;
        if (i == 0 || i == 1) {
            for (int k = l; k <= 2; k++) scale += std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k <= 2; k++) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                f = a[i][l];
                g = -signedLike(std::sqrt(s), f);
                h = f * g - s;
                a[i][l] = f - g;
                // e[l..2] is scratch space here; later passes overwrite it with the real
                // superdiagonal.
                for (int k = l; k <= 2; k++) e[k] = a[i][k] / h;
                for (int r = l; r <= 2; r++) {
                    double t = 0.0;
                    for (int k = l; k <= 2; k++) t += a[r][k] * a[i][k];
                    for (int k = l; k <= 2; k++) a[r][k] += t * e[k];
                }
                for (int k = l; k <= 2; k++) a[i][k] *= scale;
            }
        }
        // N, the largest of these sums, is the yardstick for negligible: with N = 1, a term of
        // 1e-17 vanishes in the addition and 1e-15 does not.
        double cand = std::fabs(d[i]) + std::fabs(e[i]);
        N = (N > cand) ? N : cand;
    }

    // V.
    for (int i = 2; i >= 0; i--) {
        if (i != 2) {
            if (g != 0.0) {
                for (int c = l; c <= 2; c++) V[c][i] = (a[i][c] / a[i][l]) / g;
                for (int c = l; c <= 2; c++) {
                    double t = 0.0;
                    for (int k = l; k <= 2; k++) t += a[i][k] * V[k][c];
                    for (int k = l; k <= 2; k++) V[k][c] += t * V[k][i];
                }
            }
            // Clears the reflection vector that column i held as scratch, leaving the identity
            // pattern for the next pass.
            for (int c = l; c <= 2; c++) V[i][c] = V[c][i] = 0.0;
        }
        V[i][i] = 1.0;
        g = e[i];
        l = i;
    }

    // U.
    for (int i = 2; i >= 0; i--) {
        l = i + 1;
        g = d[i];
        for (int c = l; c <= 2; c++) a[i][c] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int c = l; c <= 2; c++) {
                double t = 0.0;
                for (int k = l; k <= 2; k++) t += a[k][i] * a[k][c];
                f = (t / a[i][i]) * g;
                for (int k = i; k <= 2; k++) a[k][c] += f * a[k][i];
            }
            for (int k = i; k <= 2; k++) a[k][i] *= g;
        } else {
            // Without a reflection to apply, the column becomes a unit vector once 1 is added on
            // the diagonal.
            for (int k = i; k <= 2; k++) a[k][i] = 0.0;
        }
        a[i][i] += 1.0;
    }

    // Diagonalisation.
    auto negligible = [&N](double t) { return std::fabs(t) + N == N; };
    for (int k = 2; k >= 0; k--) {
        int sweeps = 0;
        for (;;) {
            bool cancellation = false;
            for (l = k; l >= 0; l--) {
                // Finds where the block ending at k starts. Testing l == 0 first guarantees a stop
                // and keeps d[l - 1] within the array.
                if (l == 0 || negligible(e[l])) {
                    cancellation = false;
                    break;
                }
                if (negligible(d[l - 1])) {
                    cancellation = true;
                    break;
                }
            }
            // d[l - 1] is negligible but e[l] is not, so rotations of U's column l - 1 against the
            // later ones remove the coupling.
            if (cancellation) {
                int m = l - 1;
                s = 1.0;
                for (int i = l; i <= k; i++) {
                    f = s * e[i];
                    if (negligible(f)) continue;
                    g = d[i];
                    h = hyp(f, g);
                    d[i] = h;
                    h = 1.0 / h;
                    double c = g * h;
                    s = -f * h;
                    for (int r = 0; r <= 2; r++) {
                        double am = a[r][m], ai = a[r][i];
                        a[r][m] = am * c + ai * s;
                        a[r][i] = ai * c - am * s;
                    }
                }
            }
            double z = d[k];
            if (l == k) {
                // Flipping the sign of d[k] together with V's column leaves the product unchanged.
                if (z < 0.0) {
                    d[k] = -z;
                    for (int r = 0; r <= 2; r++) V[r][k] = -V[r][k];
                }
                break;
            }
            double x = d[l];
            int m = k - 1;
            double y = d[m];
            g = e[m];
            h = e[k];
            // The shift comes from the lower 2 x 2 corner of the block. The search above has ruled
            // out negligible h, y and x, which are divisors here and below.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = hyp(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + signedLike(g, f))) - h)) / x;

            double c = 1.0;
            s = 1.0;
            for (int j = l; j <= k - 1; j++) {
                int i = j + 1;
                g = e[i];
                y = d[i];
                h = s * g;
                g = c * g;
                z = hyp(f, h);
                e[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                for (int r = 0; r <= 2; r++) {
                    double vj = V[r][j], vi = V[r][i];
                    V[r][j] = vj * c + vi * s;
                    V[r][i] = vi * c - vj * s;
                }
                z = hyp(f, h);
                d[j] = z;
                // When z is 0 any rotation will do, so c and s keep their values from the
                // right-hand rotation.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int r = 0; r <= 2; r++) {
                    double aj = a[r][j], ai = a[r][i];
                    a[r][j] = aj * c + ai * s;
                    a[r][i] = ai * c - aj * s;
                }
            }
            // The first step of the sweep wrote to e[l], which lies outside the block and must be
            // zero again.
            e[l] = 0.0;
            e[k] = f;
            d[k] = x;
            sweeps++;
            // Bounds the loop even when NaN keeps every test from succeeding; d[k] then stays as
            // it is, sign included.
            if (sweeps == 30) break;
        }
    }
}

double denseRegressionFitValue(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                               int32_t firstCol, int32_t firstRow, int32_t radius, int32_t diameter) {
    const std::size_t n = static_cast<std::size_t>(validCols) * static_cast<std::size_t>(validRows);

    HeapBlock X = allocate(3 * n);
    HeapBlock W = allocateZeroed(n * n);
    HeapBlock Y = allocate(n);
    HeapBlock WX = allocate(3 * n);
    HeapBlock XT = allocate(3 * n);
    HeapBlock WY = allocate(n);

    // 1. Gathering.
    for (int32_t i = 0; i < validRows; i++) {
        // Skips the missing rows and columns: with diameter 5, firstRow 1 and firstCol 2, packing
        // starts at index 7.
        const std::size_t src = static_cast<std::size_t>(firstRow + i) * diameter + firstCol;
        const std::size_t dst = static_cast<std::size_t>(i) * validCols;
        std::memcpy(&Y[dst], values + src, static_cast<std::size_t>(validCols) * sizeof(double));
        for (int32_t j = 0; j < validCols; j++) W[(dst + j) * n + (dst + j)] = weights[src + j];
    }
    for (int32_t i = 0; i < validRows; i++) {
        for (int32_t j = 0; j < validCols; j++) {
            const std::size_t k = static_cast<std::size_t>(i) * validCols + j;
            X[k * 3 + 0] = 1.0;
            // Coordinates count from the first valid row and column, not from the window's corner,
            // so the evaluation at the end must subtract firstRow and firstCol from the radius.
            X[k * 3 + 1] = static_cast<double>(i);
            X[k * 3 + 2] = static_cast<double>(j);
            XT[0 * n + k] = 1.0;
            XT[1 * n + k] = static_cast<double>(i);
            XT[2 * n + k] = static_cast<double>(j);
        }
    }

    // 2. WX = W X, A = XT WX.
    double A[3][3];
    for (std::size_t k = 0; k < n; k++) {
        for (int q = 0; q < 3; q++) {
            double sum = 0.0;
            for (std::size_t m = 0; m < n; m++) sum += W[k * n + m] * X[m * 3 + q];
            WX[k * 3 + q] = sum;
        }
    }
    for (int p = 0; p < 3; p++) {
        for (int q = 0; q < 3; q++) {
            double sum = 0.0;
            for (std::size_t k = 0; k < n; k++) sum += XT[p * n + k] * WX[k * 3 + q];
            A[p][q] = sum;
        }
    }

    // 3. Decomposition.
    double d[3];
    double V[3][3] = {};
    decomposeSvd3x3(A, d, V);

    // WY = W Y, R = XT WY.
    double R[3];
    for (std::size_t k = 0; k < n; k++) {
        double sum = 0.0;
        for (std::size_t m = 0; m < n; m++) sum += W[k * n + m] * Y[m];
        WY[k] = sum;
    }
    for (int p = 0; p < 3; p++) {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; k++) sum += XT[p * n + k] * WY[k];
        R[p] = sum;
    }

    // 4. Solution.
    double inv[3];
    for (int j = 0; j < 3; j++) {
        // Directions with a tiny singular value are dropped instead of divided by. In a window of
        // one row the row coordinate is 0 throughout, so its slope comes out as 0. NaN is let
        // through so that it reaches the result.
        if (std::fabs(d[j]) > 1.1920928955078125e-07 || std::isnan(d[j]))
            inv[j] = 1.0 / d[j];
        else
            inv[j] = 0.0;
    }
    double P[3][3];
    for (int p = 0; p < 3; p++) {
        for (int q = 0; q < 3; q++) {
            double sum = 0.0;
            // A holds U by now, so this is V diag(inv) U^T, the pseudo-inverse.
            for (int j = 0; j < 3; j++) sum += V[p][j] * (A[q][j] * inv[j]);
            P[p][q] = sum;
        }
    }
    // Intercept, slope per row and slope per column. A full 3 x 3 window of 10 + 2i + 3j with
    // equal positive weights gives about (10, 2, 3), and 15 at the centre (1, 1).
    double b[3];
    for (int p = 0; p < 3; p++) {
        double sum = 0.0;
        for (int q = 0; q < 3; q++) sum += P[p][q] * R[q];
        b[p] = sum;
    }

    X.reset();
    W.reset();
    Y.reset();
    WX.reset();
    XT.reset();
    WY.reset();

    // 5. Evaluation.
    return b[0] + b[1] * static_cast<double>(radius - firstRow) + b[2] * static_cast<double>(radius - firstCol);
}

int32_t denseRegressionFit(const double* values, const double* weights, int32_t validCols, int32_t validRows,
                           int32_t firstCol, int32_t firstRow, int32_t radius, int32_t diameter, int32_t peak) {
    const double v =
        denseRegressionFitValue(values, weights, validCols, validRows, firstCol, firstRow, radius, diameter);
    // NaN would pass both limits below, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    // Halves round up for values from 0: 2.5 gives 3. Limiting before the cast also brings
    // infinities into range.
    double t = std::trunc(v + 0.5);
    if (t < 0.0) t = 0.0;
    if (t > static_cast<double>(peak)) t = static_cast<double>(peak);
    return static_cast<int32_t>(t);
}

}  // namespace lisselmark::reference
