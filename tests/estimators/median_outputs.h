// The median in the filter's form beside the median references, for the
// median tests.
#ifndef LISSELMARK_TESTS_ESTIMATORS_MEDIAN_OUTPUTS_H
#define LISSELMARK_TESTS_ESTIMATORS_MEDIAN_OUTPUTS_H

#include <functional>

#include <gtest/gtest.h>

#include "estimators/median/median_kernels.h"
#include "estimators/median/median_plane.h"
#include "estimators/plane_filter.h"
#include "reference_median.h"
#include "reference_walk.h"
#include "sparse_median.h"
#include "test_planes.h"

namespace lisselmark::test {

template <class Estimator, class Sample>
void runEstimator(const PlaneJob<Sample>& job, int resType, bool d2, IsaLevel level = IsaLevel::Scalar) {
    Estimator estimator(EstimatorSettings{resType, job.peak, nullptr, &medianKernelsFor(level)});
    if (d2)
        filterPlaneWith<Sample, true>(job, estimator);
    else
        filterPlaneWith<Sample, false>(job, estimator);
}

template <class Sample>
void runMedian(const PlaneJob<Sample>& job, int resType, bool d2, IsaLevel level = IsaLevel::Scalar) {
    runEstimator<MedianPlanes>(job, resType, d2, level);
}

// Runs the median (its weights formed by `level`'s kernels, and by the
// scalar routine when the level is not scalar), the sparse-histogram reference and the literal reference
// walk and requires them to agree on every sample; with `literalWalk`, also
// the literal procedure on the production walk (the benchmark's baseline).
// Returns how many of the reference's searches went through an exact half.
template <class Sample>
int expectMatchesLiteral(const TestPlane<Sample>& src, const TestPlane<Sample>& centre, const PlaneWeights& weights,
                         int peak, bool d2, int resType, bool literalWalk, IsaLevel level = IsaLevel::Scalar) {
    const int W = src.width(), H = src.height();
    TestPlane<Sample> fast(W, H), scalar(W, H), sparse(W, H), literal(W, H), ref(W, H);
    auto job = [&](TestPlane<Sample>& out) {
        return PlaneJob<Sample>{src.view(), centre.view(), out.mutableView(), weights, peak};
    };
    runMedian(job(fast), resType, d2, level);
    if (level != IsaLevel::Scalar) runMedian(job(scalar), resType, d2);
    runEstimator<reference::SparseMedianEstimator>(job(sparse), resType, d2);
    if (literalWalk) runEstimator<reference::LiteralMedianEstimator>(job(literal), resType, d2);
    const reference::Tables rt{weights.spatial, weights.diffCentre, weights.diameter, peak, d2};
    reference::ReferenceMedian median(rt, resType);
    reference::referencePlane(src.view(), centre.view(), ref.mutableView(), rt, std::ref(median));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (literalWalk) {
                EXPECT_EQ(literal.at(x, y), ref.at(x, y)) << "literal walk at " << x << "," << y;
            }
            const bool scalarAgrees = level == IsaLevel::Scalar || scalar.at(x, y) == ref.at(x, y);
            if (fast.at(x, y) != ref.at(x, y) || sparse.at(x, y) != ref.at(x, y) || !scalarAgrees) {
                ADD_FAILURE() << "at " << x << "," << y << ": filter at " << isaLevelName(level) << " " << fast.at(x, y)
                              << ", scalar " << (level == IsaLevel::Scalar ? fast : scalar).at(x, y) << ", sparse "
                              << sparse.at(x, y) << ", literal " << ref.at(x, y);
                return median.histogram.exactHalves;
            }
        }
    }
    return median.histogram.exactHalves;
}

}  // namespace lisselmark::test

#endif
