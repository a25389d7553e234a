#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_LANE_PLANE_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_LANE_PLANE_H

#include <cstddef>

#include "weights/index_form.h"

// What the weighted mean's vector kernels (integer and float planes) work
// on. Plain data only, no functions: the level sources that include this
// share no code.
namespace lisselmark::mean_lanes {

template <class Sample>
struct LanePlane {
    const Sample* src;
    std::ptrdiff_t srcStride;
    const Sample* ref;
    std::ptrdiff_t refStride;
    Sample* dst;
    std::ptrdiff_t dstStride;
    int width;
    int height;
    const double* spatial;
    const double* diffCentre;
    int diameter;
    int peak;
};

}  // namespace lisselmark::mean_lanes

#endif
