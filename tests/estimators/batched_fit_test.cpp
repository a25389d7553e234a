#include "estimators/fit/batched_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dense_regression_fit.h"
#include "fit_window.h"
#include "matrix_patterns.h"
#include "platform/isa_level.h"
#include "estimators/fit/fit_kernels.h"
#include "weighted_regression_fit.h"
#include "estimators/fit/plane_at_centre.h"
#include "estimators/fit/svd3x3.h"
#include "weight_patterns.h"

namespace lisselmark::test {
namespace {

// Batches of `size` over the first `count` items.
struct BatchRun {
    int size;
    int count;
};

// Sizes around the lane count and the chunk of working states, each over a
// thousand items, and one batch of everything.
std::vector<BatchRun> batchRuns(int total) {
    const int some = std::min(total, 1000);
    std::vector<BatchRun> runs;
    for (int n = 1; n <= 9; ++n) runs.push_back({n, some});
    for (int n : {31, 63, 64, 65, 127, 128, 129}) runs.push_back({n, some});
    runs.push_back({total, total});
    return runs;
}

// Runs a test at each level, skipped where the machine or build lacks it.
class AtEachLevel : public ::testing::TestWithParam<IsaLevel> {
protected:
    void SetUp() override {
        if (!isaLevelRuns(GetParam()))
            GTEST_SKIP() << "this machine or build lacks the " << isaLevelName(GetParam()) << " level";
    }
};

std::string levelTestName(const ::testing::TestParamInfo<IsaLevel>& info) { return isaLevelName(info.param); }

using Vector3 = double[3];

struct Decompositions {
    std::size_t count;
    std::unique_ptr<Matrix[]> u;
    std::unique_ptr<Vector3[]> d;
    std::unique_ptr<Matrix[]> v;

    explicit Decompositions(const std::vector<std::array<double, 9>>& a)
        : count(a.size()), u(std::make_unique<Matrix[]>(a.size())), d(std::make_unique<Vector3[]>(a.size())),
          v(std::make_unique<Matrix[]>(a.size())) {
        for (std::size_t n = 0; n < count; ++n) std::memcpy(u[n], a[n].data(), sizeof(Matrix));
    }
};

// Matrices of every kind shuffled together, so that lanes side by side need
// different numbers of sweeps, cancellations and sign flips at different
// times. A NaN anywhere in the last row and column makes the norm bound NaN,
// so that nothing is ever negligible and both k = 2 and k = 1 run all 30
// sweeps while the other lanes take fit after fit.
std::vector<std::array<double, 9>> mixedMatrices() {
    Rng rng(71);
    std::vector<std::array<double, 9>> all;
    auto push = [&all](const Matrix& m) {
        all.emplace_back();
        std::memcpy(all.back().data(), m, sizeof(Matrix));
    };
    for (const MatrixPattern& pattern : matrixPatterns())
        for (int trial = 0; trial < 400; ++trial) {
            Matrix a;
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q) a[p][q] = pattern.entry(rng, p, q);
            push(a);
        }
    for (int rank = 1; rank <= 3; ++rank)
        for (int trial = 0; trial < 400; ++trial) {
            Matrix a;
            gramMatrix(rng, rank, a);
            push(a);
        }
    for (int trial = 0; trial < 100; ++trial) {
        Matrix a;
        gramMatrix(rng, 3, a);
        a[2][2] = kNaN;
        push(a);
    }
    // Normal equations of a single weighted row or column: singular, with
    // cancellation against a zero singular value.
    for (int trial = 0; trial < 200; ++trial) {
        const double w = uniform(rng, 0.1, 1.0), i = pick(rng, 0, 4), j = pick(rng, 0, 4);
        Matrix a = {{w, w * i, w * j}, {w * i, i * (w * i), i * (w * j)}, {w * j, j * (w * i), j * (w * j)}};
        push(a);
    }
    std::shuffle(all.begin(), all.end(), rng);
    return all;
}

// Each lane's U, d and V are those of the scalar decomposition, bit for bit,
// whatever the batch size and whatever the neighbouring lanes do.
class BatchedDecomposition : public AtEachLevel {};

TEST_P(BatchedDecomposition, MatchesTheScalarOneInEveryLane) {
    const FitKernels& kernels = fitKernelsFor(GetParam());
    const std::vector<std::array<double, 9>> matrices = mixedMatrices();
    Decompositions expected(matrices);
    for (std::size_t n = 0; n < matrices.size(); ++n) decomposeSvd3x3(expected.u[n], expected.d[n], expected.v[n]);

    const int total = static_cast<int>(matrices.size());
    for (const auto [size, count] : batchRuns(total)) {
        Decompositions got(matrices);
        for (int first = 0; first < count; first += size)
            kernels.decompose(&got.u[first], &got.d[first], &got.v[first], std::min(size, count - first));
        for (int n = 0; n < count; ++n) {
            const bool sameD = sameNumber(got.d[n][0], expected.d[n][0]) && sameNumber(got.d[n][1], expected.d[n][1]) &&
                               sameNumber(got.d[n][2], expected.d[n][2]);
            const std::array<double, 9>& a = matrices[n];
            ASSERT_TRUE(sameD && sameMatrix(got.u[n], expected.u[n]) && sameMatrix(got.v[n], expected.v[n]))
                << "batch size " << size << ", matrix " << n << " = [" << a[0] << " " << a[1] << " " << a[2] << "; "
                << a[3] << " " << a[4] << " " << a[5] << "; " << a[6] << " " << a[7] << " " << a[8] << "]";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BatchedDecomposition, ::testing::ValuesIn(kAllIsaLevels), levelTestName);

struct Window {
    FitWindow buffers;
    FitRequest request;
};

// A window of every clipped shape with every weight pattern, values on a
// plane, constant or noise, shuffled.
std::vector<Window> windowsOfEveryShape(int32_t d, int32_t peak) {
    Rng rng(500 + d);
    std::vector<Window> windows;
    for (const Block& block : allClippedBlocks(d))
        for (const WeightPattern& pattern : weightPatterns()) {
            const int valueKind = pick(rng, 0, 2);
            const int32_t row = pick(rng, 0, block.validRows - 1);
            const int32_t col = pick(rng, 0, block.validCols - 1);
            FitWindow w(d, block);
            for (int32_t i = 0; i < block.validRows; ++i)
                for (int32_t j = 0; j < block.validCols; ++j) {
                    w.value(i, j) = sampleValue(rng, valueKind, peak, i, j);
                    w.weight(i, j) = pattern.weight(rng, i, j, row, col);
                }
            FitRequest request{formNormalEquations(w.values.data(), w.weights.data(), block.validCols, block.validRows,
                                                   block.firstCol, block.firstRow, d),
                               static_cast<double>(w.centreRow()), static_cast<double>(w.centreCol())};
            windows.push_back({w, request});
        }
    std::shuffle(windows.begin(), windows.end(), rng);
    return windows;
}

class BatchedFitMatchesTheFit : public ::testing::TestWithParam<std::tuple<IsaLevel, int32_t>> {
protected:
    void SetUp() override {
        const IsaLevel level = std::get<0>(GetParam());
        if (!isaLevelRuns(level)) GTEST_SKIP() << "this machine or build lacks the " << isaLevelName(level) << " level";
    }
};

// Every level, in batches of every size, gives the integer of
// weightedRegressionFit, and so of the literal dense fit, for every window.
TEST_P(BatchedFitMatchesTheFit, AtEveryLevelAndBatchSize) {
    const auto [level, d] = GetParam();
    const int32_t peak = d % 4 == 1 ? 255 : 1023;
    const std::vector<Window> windows = windowsOfEveryShape(d, peak);
    const int total = static_cast<int>(windows.size());
    std::vector<FitRequest> requests;
    std::vector<int32_t> expected;
    for (std::size_t n = 0; n < windows.size(); ++n) {
        const Window& w = windows[n];
        const Block& b = w.buffers.block;
        const int32_t fit = w.buffers.fit(peak);
        // The fit equals the dense one on every such window (its own test
        // shows that); every fifth is checked here too, at a fifth of the cost.
        if (n % 5 == 0) {
            const int32_t dense =
                reference::denseRegressionFit(w.buffers.values.data(), w.buffers.weights.data(), b.validCols,
                                              b.validRows, b.firstCol, b.firstRow, d / 2, d, peak);
            ASSERT_EQ(fit, dense) << "d " << d << ", " << b;
        }
        requests.push_back(w.request);
        expected.push_back(fit);
    }

    const FitKernels& kernels = fitKernelsFor(level);
    // The scalar level fits one request after the other: one size will do.
    const std::vector<BatchRun> runs =
        level == IsaLevel::Scalar ? std::vector<BatchRun>{{total, total}} : batchRuns(total);
    for (const auto [size, count] : runs) {
        std::vector<int32_t> results(count, -1);
        for (int first = 0; first < count; first += size)
            fitBatch(kernels, &requests[first], std::min(size, count - first), peak, &results[first]);
        for (int n = 0; n < count; ++n)
            ASSERT_EQ(results[n], expected[n]) << "level " << isaLevelName(level) << ", batch size " << size << ", d "
                                               << d << ", " << windows[n].buffers.block;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsAndDiameters, BatchedFitMatchesTheFit,
                         ::testing::Combine(::testing::ValuesIn(kAllIsaLevels), ::testing::Values(3, 5, 7, 9, 11)),
                         [](const ::testing::TestParamInfo<std::tuple<IsaLevel, int32_t>>& info) {
                             return std::string(isaLevelName(std::get<0>(info.param))) + "_d" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace lisselmark::test
