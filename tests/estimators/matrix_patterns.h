/*
 * Supplies random 3x3 matrices for tests and the strict comparison to judge results by. A test can
 * fill a matrix entry by entry from a named pattern, or have a Gram matrix built whole. All
 * randomness comes from the caller's generator, so its state and the order of draws decide the
 * values.
 */
#ifndef LISSELMARK_TESTS_REGRESSION_MATRIX_PATTERNS_H
#define LISSELMARK_TESTS_REGRESSION_MATRIX_PATTERNS_H

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "weight_patterns.h"

namespace lisselmark::test {

using Matrix = double[3][3];

struct MatrixPattern {
    const char* name;
    // Takes the generator, then row and column; patterns with structure, such as the bidiagonal
    // one, depend on the position.
    std::function<double(Rng&, int, int)> entry;
};

// Entries from a small exact set, with zeros of both signs, so that exact
// cancellations and signed zeros reach every branch.
inline double exactEntry(Rng& rng) {
    static const double kSet[] = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, 3.0};
    // The bounds are inclusive and must follow the size of kSet; four of the ten slots are zeros.
    return kSet[std::uniform_int_distribution<int>(0, 9)(rng)];
}

inline const std::vector<MatrixPattern>& matrixPatterns() {
    // Built on the first call and kept, so the returned reference stays valid between tests.
    static const std::vector<MatrixPattern> patterns = {
        {"uniform", [](Rng& g, int, int) { return uniform(g, -1.0, 1.0); }},
        {"exact with signed zeros", [](Rng& g, int, int) { return exactEntry(g); }},
        {"diagonal", [](Rng& g, int p, int q) { return p == q ? uniform(g, -5.0, 5.0) : 0.0; }},
        {"upper bidiagonal", [](Rng& g, int p, int q) { return q == p || q == p + 1 ? exactEntry(g) : 0.0; }},
        {"huge", [](Rng& g, int, int) { return uniform(g, -1.0, 1.0) * 1e300; }},
        {"tiny", [](Rng& g, int, int) { return uniform(g, -1.0, 1.0) * 1e-300; }},
        {"wide range", [](Rng& g, int, int) { return std::pow(10.0, uniform(g, -150.0, 150.0)); }},
        {"denormal",
         [](Rng& g, int, int) {
             return std::numeric_limits<double>::denorm_min() * std::uniform_int_distribution<int>(-9, 9)(g);
         }},
        {"some infinite", [](Rng& g, int, int) { return uniform(g, 0.0, 1.0) < 0.15 ? kInf : uniform(g, -1.0, 1.0); }},
        {"some NaN", [](Rng& g, int, int) { return uniform(g, 0.0, 1.0) < 0.15 ? kNaN : uniform(g, -1.0, 1.0); }},
    };
    return patterns;
}

// Symmetric positive semi-definite matrices of rank 1 to 3, as the normal
// equations make them.
inline void gramMatrix(Rng& rng, int rank, Matrix& a) {
    double x[3][3];
    // All nine values are drawn whatever the rank, so the generator advances by the same draws.
    for (auto& row : x)
        for (double& v : row) v = uniform(rng, -2.0, 2.0);
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
            double s = 0.0;
            // Sums the outer products of the first rank rows, so rank must not exceed 3. With rank
            // 1 and row (1, 2, 0), a[0][1] and a[1][0] are both 2 and a[1][1] is 4.
            for (int k = 0; k < rank; ++k) s = s + x[k][p] * x[k][q];
            a[p][q] = s;
        }
}

// Equal bits, or NaN in both.
inline bool sameNumber(double a, double b) {
    // Comparing bytes tells 0.0 from -0.0, which == would not; NaNs match whatever their sign or
    // payload.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameMatrix(const Matrix& a, const Matrix& b) {
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            if (!sameNumber(a[p][q], b[p][q])) return false;
    return true;
}

}  // namespace lisselmark::test

#endif
