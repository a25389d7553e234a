#include "estimators/fit/svd3x3.h"

#include <cmath>

namespace lisselmark {
namespace {

constexpr int kMaxSweeps = 30;

// sqrt(p^2 + q^2) without squaring the larger operand.
double hypotenuse(double p, double q) {
    const double ap = std::fabs(p);
    const double aq = std::fabs(q);
    if (ap > aq) {
        const double ratio = aq / ap;
        return ap * std::sqrt(1.0 + ratio * ratio);
    }
    if (ap <= aq && q == 0.0) return 0.0;
    const double ratio = ap / aq;
    return aq * std::sqrt(1.0 + ratio * ratio);
}

// Rotates columns p and q of m: (m[r][p], m[r][q]) <- (m[r][p]*c + m[r][q]*s,
// m[r][q]*c - m[r][p]*s).
void rotateColumns(double (&m)[3][3], int p, int q, double c, double s) {
    for (auto& row : m) {
        const double x = row[p];
        const double z = row[q];
        row[p] = x * c + z * s;
        row[q] = z * c - x * s;
    }
}

// A value is negligible when adding its magnitude to the norm bound leaves
// the bound unchanged.
class NegligibleAgainst {
public:
    explicit NegligibleAgainst(double bound) : bound_(bound) {}
    bool operator()(double t) const { return std::fabs(t) + bound_ == bound_; }

private:
    double bound_;
};

// Householder reduction of a to bidiagonal form (d, e); returns the norm
// bound max(|d[i]| + |e[i]|). The reflectors stay in a; e[0] ends as 0.
double bidiagonalise(double (&a)[3][3], double (&d)[3], double (&e)[3]) {
    double g = 0.0;
    double scale = 0.0;
    double norm = 0.0;
    for (int i = 0; i < 3; ++i) {
        const int l = i + 1;
        e[i] = scale * g;
        g = 0.0;
        double s = 0.0;
        scale = 0.0;

        for (int k = i; k < 3; ++k) scale = scale + std::fabs(a[k][i]);
        if (scale != 0.0) {
            for (int k = i; k < 3; ++k) {
                a[k][i] = a[k][i] / scale;
                s = s + a[k][i] * a[k][i];
            }
            const double f = a[i][i];
            g = -std::copysign(std::sqrt(s), f);
            const double h = f * g - s;
            a[i][i] = f - g;
            for (int c = l; c < 3; ++c) {
                double t = 0.0;
                for (int k = i; k < 3; ++k) t = t + a[k][i] * a[k][c];
                const double fc = t / h;
                for (int k = i; k < 3; ++k) a[k][c] = a[k][c] + fc * a[k][i];
            }
            for (int k = i; k < 3; ++k) a[k][i] = a[k][i] * scale;
        }

        d[i] = scale * g;
        g = 0.0;
        s = 0.0;
        scale = 0.0;

        if (i < 2) {
            for (int k = l; k < 3; ++k) scale = scale + std::fabs(a[i][k]);
            if (scale != 0.0) {
                for (int k = l; k < 3; ++k) {
                    a[i][k] = a[i][k] / scale;
                    s = s + a[i][k] * a[i][k];
                }
                const double f = a[i][l];
                g = -std::copysign(std::sqrt(s), f);
                const double h = f * g - s;
                a[i][l] = f - g;
                // e[l..2] hold the reflector scaled by 1/h until their passes.
                for (int k = l; k < 3; ++k) e[k] = a[i][k] / h;
                for (int r = l; r < 3; ++r) {
                    double t = 0.0;
                    for (int k = l; k < 3; ++k) t = t + a[r][k] * a[i][k];
                    for (int k = l; k < 3; ++k) a[r][k] = a[r][k] + t * e[k];
                }
                for (int k = l; k < 3; ++k) a[i][k] = a[i][k] * scale;
            }
        }

        // Written out so that a NaN candidate makes the bound NaN.
        const double candidate = std::fabs(d[i]) + std::fabs(e[i]);
        norm = norm > candidate ? norm : candidate;
    }
    return norm;
}

// Builds V from the row reflectors stored in a.
void accumulateRight(const double (&a)[3][3], const double (&e)[3], double (&v)[3][3]) {
    double g = 0.0;
    int l = 3;
    for (int i = 2; i >= 0; --i) {
        if (i < 2) {
            if (g != 0.0) {
                for (int c = l; c < 3; ++c) v[c][i] = (a[i][c] / a[i][l]) / g;
                for (int c = l; c < 3; ++c) {
                    double t = 0.0;
                    for (int k = l; k < 3; ++k) t = t + a[i][k] * v[k][c];
                    for (int k = l; k < 3; ++k) v[k][c] = v[k][c] + t * v[k][i];
                }
            }
            for (int c = l; c < 3; ++c) {
                v[i][c] = 0.0;
                v[c][i] = 0.0;
            }
        }
        v[i][i] = 1.0;
        g = e[i];
        l = i;
    }
}

// Turns the column reflectors stored in a into U, in place.
void accumulateLeft(double (&a)[3][3], const double (&d)[3]) {
    for (int i = 2; i >= 0; --i) {
        const int l = i + 1;
        double g = d[i];
        for (int c = l; c < 3; ++c) a[i][c] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int c = l; c < 3; ++c) {
                double t = 0.0;
                for (int k = l; k < 3; ++k) t = t + a[k][i] * a[k][c];
                const double f = (t / a[i][i]) * g;
                for (int k = i; k < 3; ++k) a[k][c] = a[k][c] + f * a[k][i];
            }
            for (int k = i; k < 3; ++k) a[k][i] = a[k][i] * g;
        } else {
            for (int k = i; k < 3; ++k) a[k][i] = 0.0;
        }
        a[i][i] = a[i][i] + 1.0;
    }
}

// Implicit-shift QR sweeps on the bidiagonal (d, e), rotating U (in a) and V
// along; k runs from the last singular value up.
void diagonalise(double (&a)[3][3], double (&d)[3], double (&e)[3], double (&v)[3][3], double norm) {
    const NegligibleAgainst negligible(norm);
    for (int k = 2; k >= 0; --k) {
        for (int sweep = 1;; ++sweep) {
            // Split test: find the top l of the unreduced block ending at k.
            int l = k;
            bool cancel = false;
            for (; l >= 0; --l) {
                if (l == 0 || negligible(e[l])) break;
                if (negligible(d[l - 1])) {
                    cancel = true;
                    break;
                }
            }

            if (cancel) cancelAgainstNegligibleDiagonal(a, d, e, l, k, norm);

            const double z = d[k];
            if (l == k) {
                if (z < 0.0) {
                    d[k] = -z;
                    for (auto& row : v) row[k] = -row[k];
                }
                break;
            }

            // Shift from the trailing 2 x 2 block.
            double x = d[l];
            const int m = k - 1;
            double y = d[m];
            double g = e[m];
            double h = e[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = hypotenuse(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + std::copysign(g, f))) - h)) / x;

            // One QR sweep chasing the bulge from l down to k.
            double c = 1.0;
            double s = 1.0;
            for (int j = l; j < k; ++j) {
                const int i = j + 1;
                g = e[i];
                y = d[i];
                h = s * g;
                g = c * g;

                double t = hypotenuse(f, h);
                e[j] = t;
                c = f / t;
                s = h / t;

                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                rotateColumns(v, j, i, c, s);

                t = hypotenuse(f, h);
                d[j] = t;
                if (t != 0.0) {
                    const double inv = 1.0 / t;
                    c = f * inv;
                    s = h * inv;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                rotateColumns(a, j, i, c, s);
            }
            e[l] = 0.0;
            e[k] = f;
            d[k] = x;
            if (sweep == kMaxSweeps) break;  // used as it stands
        }
    }
}

}  // namespace

void cancelAgainstNegligibleDiagonal(double (&a)[3][3], double (&d)[3], const double (&e)[3], int l, int k,
                                     double norm) {
    const NegligibleAgainst negligible(norm);
    const int m = l - 1;
    double s = 1.0;
    for (int i = l; i <= k; ++i) {
        const double f = s * e[i];
        if (negligible(f)) continue;
        const double g = d[i];
        double h = hypotenuse(f, g);
        d[i] = h;
        h = 1.0 / h;
        const double c = g * h;
        s = -f * h;
        rotateColumns(a, m, i, c, s);
    }
}

void decomposeSvd3x3(double (&a)[3][3], double (&d)[3], double (&v)[3][3]) {
    double e[3];
    const double norm = bidiagonalise(a, d, e);
    accumulateRight(a, e, v);
    accumulateLeft(a, d);
    diagonalise(a, d, e, v, norm);
}

}  // namespace lisselmark
