/*
 * Checks the 3x3 singular value decomposition in two ways. One test runs the fast routine and the
 * reference routine on the same input and demands identical factors. The other multiplies the fast
 * routine's factors back together and measures the error, so it does not depend on the reference.
 * Both draw their matrices from a fixed seed, so a failing trial recurs on the next run.
 */
#include "estimators/fit/svd3x3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "dense_regression_fit.h"
#include "matrix_patterns.h"

namespace lisselmark::test {
namespace {

struct Decomposition {
    Matrix u;
    double d[3];
    Matrix v;
};

Decomposition fast(const Matrix& a) {
    Decomposition r{};
    // The routine works in place: u holds the input on entry and the left factor on return, so the
    // caller's matrix stays intact for the second routine and the failure message.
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
    // A failed ASSERT returns from this helper only, so the calling loop goes on to the next
    // matrix.
    ASSERT_TRUE(sameD && sameMatrix(f.u, l.u) && sameMatrix(f.v, l.v))
        << what << ": a = [" << a[0][0] << " " << a[0][1] << " " << a[0][2] << "; " << a[1][0] << " " << a[1][1] << " "
        << a[1][2] << "; " << a[2][0] << " " << a[2][1] << " " << a[2][2] << "]";
}

// U, d and V agree bit for bit with the literal transcription, also on
// signed zeros, extreme magnitudes and non-finite entries.
TEST(Svd3x3, MatchesTheLiteralTranscriptionBitForBit) {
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
            // Odd trials still reach each rank: trial 1 asks for rank 2, trial 3 for rank 1, trial
            // 5 for rank 3.
            gramMatrix(rng, 1 + trial % 3, a);
        }
        const Decomposition r = fast(a);
        double scale = 0.0;
        for (const auto& row : a)
            for (double v : row) scale = std::max(scale, std::fabs(v));
        for (int p = 0; p < 3; ++p) {
            EXPECT_GE(r.d[p], 0.0);
            for (int q = 0; q < 3; ++q) {
                double back = 0.0, uu = 0.0, vv = 0.0;
                for (int k = 0; k < 3; ++k) {
                    // The last factor is indexed [q][k] because v holds V, not its transpose.
                    back += r.u[p][k] * r.d[k] * r.v[q][k];
                    uu += r.u[k][p] * r.u[k][q];
                    vv += r.v[k][p] * r.v[k][q];
                }
                const double identity = p == q ? 1.0 : 0.0;
                // Rebuilding error grows with the entries, so its tolerance is relative to the
                // largest one; the orthogonality checks compare with 0 and 1 and need no scale.
                EXPECT_NEAR(back, a[p][q], 1e-13 * scale) << "trial " << trial;
                EXPECT_NEAR(uu, identity, 1e-13) << "trial " << trial;
                EXPECT_NEAR(vv, identity, 1e-13) << "trial " << trial;
            }
        }
    }
}

}  // namespace
}  // namespace lisselmark::test
