#ifndef LISSELMARK_ESTIMATORS_PLANE_FILTER_H
#define LISSELMARK_ESTIMATORS_PLANE_FILTER_H

#include <type_traits>
#include <utility>

#include "estimators/plane_job.h"
#include "estimators/plane_walk.h"

namespace lisselmark {

// Whether an estimator filters whole planes itself (a member
// filterPlane<Sample, D2>(job)) rather than on the plane walk.
template <class Estimator, class Sample, bool D2, class = void>
struct FiltersWholePlanes : std::false_type {};
template <class Estimator, class Sample, bool D2>
struct FiltersWholePlanes<Estimator, Sample, D2,
                          std::void_t<decltype(std::declval<Estimator&>().template filterPlane<Sample, D2>(
                              std::declval<const PlaneJob<Sample>&>()))>> : std::true_type {};

// Filters one plane with `estimator`: through its own plane routine where it
// has one, on the plane walk otherwise.
template <class Sample, bool D2, class Estimator>
void filterPlaneWith(const PlaneJob<Sample>& job, Estimator& estimator) {
    if constexpr (FiltersWholePlanes<Estimator, Sample, D2>::value)
        estimator.template filterPlane<Sample, D2>(job);
    else
        walkPlane<Sample, D2>(job, estimator);
}

}  // namespace lisselmark

#endif
