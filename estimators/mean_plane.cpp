// The weighted mean of a plane through the path asked for.

#include "estimators/mean_plane.h"

#include <cstdint>

#include "estimators/mean_estimator.h"
#include "estimators/mean_sample.h"
#include "estimators/plane_walk.h"

#if defined(LISSELMARK_HAVE_AVX2_PATH)
#include "estimators/mean_interior_avx2.h"
#endif

namespace lisselmark {

namespace {

// Every sample whose window is clipped by the plane's edges, in scalar code.
template <class Sample, bool D2>
void meanBorders(const PlaneJob<Sample>& job) {
    const int r = job.weights.diameter / 2;
    const int width = job.source.width;
    const int height = job.source.height;
    for (int y = 0; y < height; ++y) {
        if (y < r || y >= height - r) {
            for (int x = 0; x < width; ++x) meanSample<Sample, D2, false>(job, x, y);
        } else {
            for (int x = 0; x < r; ++x) meanSample<Sample, D2, false>(job, x, y);
            for (int x = width - r; x < width; ++x) meanSample<Sample, D2, false>(job, x, y);
        }
    }
}

}  // namespace

template <class Sample, bool D2>
MeanPath filterPlaneMean(const PlaneJob<Sample>& job, MeanPath path) {
#if defined(LISSELMARK_HAVE_AVX2_PATH)
    const int r = job.weights.diameter / 2;
    const bool vectorInterior = job.source.width - 2 * r >= 4 && job.source.height - 2 * r >= 1;
    if (path == MeanPath::Avx2 && vectorInterior && meanPathSupported(MeanPath::Avx2)) {
        avx2::meanInterior<Sample, D2>(job);
        meanBorders<Sample, D2>(job);
        return MeanPath::Avx2;
    }
#else
    (void)path;
#endif
    MeanEstimator estimator(EstimatorSettings{0, job.peak});
    walkPlane<Sample, D2>(job, estimator);
    return MeanPath::Scalar;
}

template MeanPath filterPlaneMean<std::uint8_t, false>(const PlaneJob<std::uint8_t>&, MeanPath);
template MeanPath filterPlaneMean<std::uint8_t, true>(const PlaneJob<std::uint8_t>&, MeanPath);
template MeanPath filterPlaneMean<std::uint16_t, false>(const PlaneJob<std::uint16_t>&, MeanPath);
template MeanPath filterPlaneMean<std::uint16_t, true>(const PlaneJob<std::uint16_t>&, MeanPath);

}  // namespace lisselmark
