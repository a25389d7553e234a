// The lane sum kernels against NormalEquationSums, window by window: every
// weight pattern (zeros of either sign, denormal, huge, infinite, NaN), each
// lane's window different from its neighbours', every block shape of the
// common diameters.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "matrix_patterns.h"
#include "platform/isa_level.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/normal_equation_sums.h"
#include "weight_patterns.h"

namespace lisselmark::test {
namespace {

// sameNumber stands in for ==, under which a NaN never equals a NaN, as sums over NaN weights
// need. All nine matrix entries are compared, without relying on symmetry.
bool sameEquations(const NormalEquations& a, const NormalEquations& b) {
    for (int p = 0; p < 3; ++p) {
        if (!sameNumber(a.r[p], b.r[p])) return false;
        for (int q = 0; q < 3; ++q)
            if (!sameNumber(a.a[p][q], b.a[p][q])) return false;
    }
    return true;
}

TEST(NormalEquationLanes, EachLaneSumsAsNormalEquationSums) {
    int levels = 0;
    for (IsaLevel level : runnableIsaLevels()) {
        const FitKernels& kernels = fitKernelsFor(level);
        if (!kernels.sumLanes) continue;  // the scalar level sums one window at a time
        ++levels;
        // Seeding again for each level gives every level the same windows to sum.
        Rng rng(7);
        for (int columns : {1, 3, 5, 9, 11}) {
            for (int rows = 1; rows <= columns; ++rows) {
                for (const WeightPattern& pattern : weightPatterns()) {
                    // Neighbouring lanes' windows overlap, each one column further right: with 5
                    // columns, lane l reads values l to l + 4 of a row, so the last lane needs
                    // kSumGroup - 1 extra columns.
                    const int valueStride = columns + kSumGroup - 1;
                    std::vector<double> weights(static_cast<std::size_t>(rows) * columns * kSumGroup + kSumPadding);
                    std::vector<double> values(static_cast<std::size_t>(rows) * valueStride + kSumPadding);
                    const int row = pick(rng, 0, rows - 1), col = pick(rng, 0, columns - 1);
                    // Weights are interleaved by lane, so n / kSumGroup is the position in the
                    // block: with 5 columns, position 7 is row 1, column 2. The loop also fills
                    // the padding, whose values must not enter any sum.
                    for (std::size_t n = 0; n < weights.size(); ++n)
                        weights[n] = pattern.weight(rng, static_cast<int>(n / kSumGroup) / columns,
                                                    static_cast<int>(n / kSumGroup) % columns, row, col);
                    for (double& v : values) v = pick(rng, 0, 65535);

                    NormalEquations expected[kSumGroup];
                    for (int l = 0; l < kSumGroup; ++l) {
                        // Each lane gets a fresh sum, fed row by row from the left, since
                        // floating-point results can depend on the order of adding.
                        NormalEquationSums sums;
                        for (int k = 0; k < rows; ++k)
                            for (int c = 0; c < columns; ++c)
                                sums.add(k, c, weights[(k * columns + c) * kSumGroup + l],
                                         values[k * valueStride + c + l]);
                        expected[l] = sums.equations();
                    }
                    // The group holds bare pointers into weights and values, so neither vector may
                    // be resized before sumLanes returns.
                    LaneSumGroup group;
                    group.weights = weights.data();
                    group.values = values.data();
                    group.valueStride = valueStride;
                    group.rows = rows;
                    group.columns = columns;
                    NormalEquations got[kSumGroup];
                    kernels.sumLanes(group, got);
                    for (int l = 0; l < kSumGroup; ++l)
                        ASSERT_TRUE(sameEquations(got[l], expected[l]))
                            << isaLevelName(level) << ", " << rows << " x " << columns << ", " << pattern.name
                            << ", lane " << l;
                }
            }
        }
    }
    // Without the skip, a run that compared nothing would count as passed.
    if (levels == 0) GTEST_SKIP() << "this machine or build has no vector level";
}

}  // namespace
}  // namespace lisselmark::test
