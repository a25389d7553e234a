/*
 * Checks the 3x3 singular value decomposition in two ways. Random matrices from several generators
 * go through both the tested routine and the reference one, and the results must match bit for
 * bit. A second test multiplies the factors back together and checks them within a tolerance, so
 * it does not depend on the reference being right.
 */
#include "regression/svd3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "dense_regression_fit.h"

namespace lisselmark::test {
namespace {

using Matrix = double[3][3];
using Rng = std::mt19937_64;

struct MatrixPattern {
    const char* name;
    std::function<double(Rng&, int, int)> entry;
};

double uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

// Entries from a small exact set, with zeros of both signs, so that exact
// cancellations and signed zeros reach every branch.
double exactEntry(Rng& rng) {
    // Four of the ten entries are zeros, two of each sign; the index range below must follow the
    // length of this array.
    static const double kSet[] = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, 3.0};
    return kSet[std::uniform_int_distribution<int>(0, 9)(rng)];
}

const std::vector<MatrixPattern>& matrixPatterns() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Each entry is drawn separately from its row p and column q. In the two non-finite patterns
    // an entry is replaced with probability 0.15, so about 77% of those matrices (1 - 0.85^9) hold
    // at least one such value.
    static const std::vector<MatrixPattern> patterns = {
        {"uniform", [](Rng& g, int, int) { return uniform(g, -1.0, 1.0); }},
        {"exact with signed zeros", [](Rng& g, int, int) { return exactEntry(g); }},
        {"diagonal", [](Rng& g, int p, int q) { return p == q ? uniform(g, -5.0, 5.0) : 0.0; }},
        {"upper bidiagonal", [](Rng& g, int p, int q) { return q == p || q == p + 1 ? exactEntry(g) : 0.0; }},
        {"huge", [](Rng& g, int, int) { return uniform(g, -1.0, 1.0) * 1e300; }},
        {"tiny", [](Rng& g, int, int) { return uniform(g, -1.0, 1.0) * 1e-300; }},
        {"wide range", [](Rng& g, int, int) { return std::pow(10.0, uniform(g, -150.0, 150.0)); }},
        {"denormal", [](Rng& g, int, int) {
             // Small integer multiples of the smallest subnormal are exact, so entries stay
             // subnormal or zero.
             return std::numeric_limits<double>::denorm_min() * std::uniform_int_distribution<int>(-9, 9)(g);
         }},
        {"some infinite", [](Rng& g, int, int) { return uniform(g, 0.0, 1.0) < 0.15 ? kInf : uniform(g, -1.0, 1.0); }},
        {"some NaN", [](Rng& g, int, int) { return uniform(g, 0.0, 1.0) < 0.15 ? kNaN : uniform(g, -1.0, 1.0); }},
    };
    return patterns;
}

// Symmetric positive semi-definite matrices of rank 1 to 3, as the normal
// equations make them.
void gramMatrix(Rng& rng, int rank, Matrix& a) {
    double x[3][3];
    // All nine values are drawn whatever the rank, so each call takes the same number of draws;
    // only the first `rank` rows are used below.
    for (auto& row : x)
        for (double& v : row) v = uniform(rng, -2.0, 2.0);
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) {
            double s = 0.0;
            for (int k = 0; k < rank; ++k) s = s + x[k][p] * x[k][q];
            a[p][q] = s;
        }
}

// Equal bits, or NaN in both.
bool sameNumber(double a, double b) {
    // The byte comparison tells 0.0 from -0.0, which == would treat as equal; NaNs match whatever
    // their sign or payload.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameMatrix(const Matrix& a, const Matrix& b) {
    for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q)
            if (!sameNumber(a[p][q], b[p][q])) return false;
    return true;
}

struct Decomposition {
    Matrix u;
    double d[3];
    Matrix v;
};

Decomposition fast(const Matrix& a) {
    Decomposition r{};
    // The decomposition works in place: u carries the input in and U out, so the copy leaves the
    // caller's matrix intact for the second run and the failure message.
    std::memcpy(r.u, a, sizeof r.u);
    decomposeSvd3x3(r.u, r.d, r.v);
    return r;
}

Decomposition literal(const Matrix& a) {
    Decomposition r{};
    std::memcpy(r.u, a, sizeof r.u);
    reference::decomposeSvd3x3(r.u, r.d, r.v);
    return r;
}

void expectSameDecomposition(const Matrix& a, const char* what) {
    const Decomposition f = fast(a);
    const Decomposition l = literal(a);
    const bool sameD = sameNumber(f.d[0], l.d[0]) && sameNumber(f.d[1], l.d[1]) && sameNumber(f.d[2], l.d[2]);
    // A failed ASSERT returns from this helper only, so the calling loops go on to the next
    // matrix.
    ASSERT_TRUE(sameD && sameMatrix(f.u, l.u) && sameMatrix(f.v, l.v))
        << what << ": a = [" << a[0][0] << " " << a[0][1] << " " << a[0][2] << "; " << a[1][0] << " "
        << a[1][1] << " " << a[1][2] << "; " << a[2][0] << " " << a[2][1] << " " << a[2][2] << "]";
}

// U, d and V agree bit for bit with the literal transcription, also on
// signed zeros, extreme magnitudes and non-finite entries.
TEST(Svd3x3, MatchesTheLiteralTranscriptionBitForBit) {
    // The fixed seed repeats the same draws on every run with a given standard library, but adding
    // or reordering patterns changes the matrices of those that follow.
    Rng rng(33);
    for (const MatrixPattern& pattern : matrixPatterns()) {
        for (int trial = 0; trial < 4000; ++trial) {
            Matrix a;
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) a[p][q] = pattern.entry(rng, p, q);
            expectSameDecomposition(a, pattern.name);
        }
    }
    for (int rank = 1; rank <= 3; ++rank) {
        for (int trial = 0; trial < 4000; ++trial) {
            Matrix a;
            gramMatrix(rng, rank, a);
            expectSameDecomposition(a, "gram");
        }
    }
}

// The decomposition is a decomposition: U diag(d) V^T gives a back, d is not
// negative, and U and V are orthogonal.
TEST(Svd3x3, ReconstructsTheMatrixWithOrthogonalFactors) {
    Rng rng(34);
    for (int trial = 0; trial < 2000; ++trial) {
        Matrix a;
        if (trial % 2 == 0) {
            for (auto& row : a)
                for (double& v : row) v = uniform(rng, -1.0, 1.0);
        } else {
            // Only odd trials get here, yet all ranks occur: trials 1, 3 and 5 give ranks 2, 1 and
            // 3.
            gramMatrix(rng, 1 + trial % 3, a);
        }
        const Decomposition r = fast(a);
        // The largest magnitude in the input makes the reconstruction tolerance relative, since
        // Gram entries can approach 12 while uniform ones stay within 1.
        double scale = 0.0;
        for (const auto& row : a)
            for (double v : row) scale = std::max(scale, std::fabs(v));
        for (int p = 0; p < 3; ++p) {
            EXPECT_GE(r.d[p], 0.0);
            for (int q = 0; q < 3; ++q) {
                double back = 0.0, uu = 0.0, vv = 0.0;
                for (int k = 0; k < 3; ++k) {
                    // V is stored untransposed, hence v[q][k]. The uu and vv sums are dot products
                    // of columns p and q, expected to be 1 when p equals q and 0 otherwise, so
                    // their tolerance needs no scaling.
                    back += r.u[p][k] * r.d[k] * r.v[q][k];
                    uu += r.u[k][p] * r.u[k][q];
                    vv += r.v[k][p] * r.v[k][q];
                }
                const double identity = p == q ? 1.0 : 0.0;
                EXPECT_NEAR(back, a[p][q], 1e-13 * scale) << "trial " << trial;
                EXPECT_NEAR(uu, identity, 1e-13) << "trial " << trial;
                EXPECT_NEAR(vv, identity, 1e-13) << "trial " << trial;
            }
        }
    }
}

}  // namespace
}  // namespace lisselmark::test
