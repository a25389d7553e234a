#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_PLANE_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_PLANE_H

#include "estimators/median/median_kernels.h"
#include "estimators/plane_job.h"

namespace lisselmark {

// Extra weight of the centre-weighted median: the spatial centre entry (which
// already carries cs) times the intensity kernel at peak, times d - 1,
// multiplied in that order.
inline double centreBonus(const PlaneWeights& weights) {
    const int d = weights.diameter;
    const int r = d / 2;
    return (weights.spatial[r * d + r] * weights.diffFirst[0]) * static_cast<double>(d - 1);
}

// Weighted median of every window of a plane (resType 1), or centre-weighted
// median (resType 2): the weights of equal values pooled in visiting order,
// with resType 2 the centre bonus then added to the centre value's pool and
// to the total; the output is the smallest value at which the running sum,
// in increasing value order, exceeds half the total (on an exact half, the
// next value with weight). A window whose own weights sum below the floor
// (or to NaN), or whose total with the bonus is not finite, keeps its source
// sample.
//
// Pools and running sums are added exactly as a histogram of every value,
// cleared before each output and searched from value 0, adds them, while the
// cost of an output depends on the window's size, not on the bit depth:
// deeper samples are pooled by the rank of their value among the few values
// of neighbouring windows.
//
// The weights of neighbouring outputs are formed by the kernels of the level
// chosen at creation, bit-identical to the scalar walk's. One object serves a whole frame call; every plane gets
// scratch of its own size.
class MedianPlanes {
public:
    explicit MedianPlanes(const EstimatorSettings& settings)
        : centreWeighted_(settings.resType == 2),
          kernels_(settings.median ? *settings.median : medianKernelsFor(IsaLevel::Scalar)) {}

    // With resType 2, reads PlaneWeights::diffFirst, which must be set.
    template <class Sample, bool D2>
    void filterPlane(const PlaneJob<Sample>& job) const;

private:
    bool centreWeighted_;
    const MedianKernels& kernels_;
};

// Float planes: the same steps, their values ranked by order.
template <>
void MedianPlanes::filterPlane<float, false>(const PlaneJob<float>& job) const;
template <>
void MedianPlanes::filterPlane<float, true>(const PlaneJob<float>& job) const;

}  // namespace lisselmark

#endif
