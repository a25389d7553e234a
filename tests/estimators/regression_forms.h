// The regression estimator in the filter's forms, and the fit the long way,
// for the regression tests.
#ifndef LISSELMARK_TESTS_ESTIMATORS_REGRESSION_FORMS_H
#define LISSELMARK_TESTS_ESTIMATORS_REGRESSION_FORMS_H

#include <cstddef>
#include <optional>
#include <vector>

#include "dense_regression_fit.h"
#include "estimators/median/median_kernels.h"
#include "estimators/plane_walk.h"
#include "estimators/fit/regression_estimator.h"
#include "estimators/fit/regression_plane.h"
#include "platform/isa_level.h"
#include "reference_walk.h"
#include "estimators/fit/fit_kernels.h"

namespace lisselmark::test {

template <class Sample>
void walkWith(RegressionEstimator& estimator, const PlaneJob<Sample>& job, bool d2) {
    if (d2)
        walkPlane<Sample, true>(job, estimator);
    else
        walkPlane<Sample, false>(job, estimator);
}

// The estimator with a level's fit kernels in both of the filter's forms: on
// the plane walk and through the plane routine that works on four outputs at
// a time.
class RegressionForms {
public:
    RegressionForms(int peak, IsaLevel level, bool lanes)
        : walk_(EstimatorSettings{3, peak, &fitKernelsFor(level)}),
          lanes_(EstimatorSettings{3, peak, &fitKernelsFor(level), &medianKernelsFor(level)}), useLanes_(lanes) {}

    template <class Sample>
    void filter(const PlaneJob<Sample>& job, bool d2) {
        if (!useLanes_)
            walkWith(walk_, job, d2);
        else if (d2)
            lanes_.filterPlane<Sample, true>(job);
        else
            lanes_.filterPlane<Sample, false>(job);
    }

private:
    RegressionEstimator walk_;
    RegressionPlanes lanes_;
    bool useLanes_;
};

// The window laid into zeroed d x d buffers by window position and fitted
// the long way.
inline std::optional<int> referenceRegression(const reference::Window& win, int diameter, int peak) {
    const std::size_t count = static_cast<std::size_t>(diameter) * diameter;
    std::vector<double> values(count, 0.0), weights(count, 0.0);
    for (const reference::WindowSample& s : win.samples) {
        values[s.i * diameter + s.j] = static_cast<double>(s.n);
        weights[s.i * diameter + s.j] = s.w;
    }
    return reference::denseRegressionFit(values.data(), weights.data(), win.validCols, win.validRows, win.firstCol,
                                         win.firstRow, diameter / 2, diameter, peak);
}

}  // namespace lisselmark::test

#endif
