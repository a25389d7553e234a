// The weighted mean of a plane through the path asked for.

#include "estimators/mean_plane.h"

#include <cstdint>

#include "estimators/mean_estimator.h"
#include "estimators/plane_walk.h"

#if defined(LISSELMARK_HAVE_AVX2_PATH)
#include "estimators/mean_plane_avx2.h"
#include "estimators/mean_plane_float_avx2.h"
#endif

namespace lisselmark {

// Filters one plane with the weighted mean, through AVX2 code when that is requested and usable,
// and through the scalar walk otherwise. Integer planes go whole to one AVX2 call, while float
// planes are split by column between the walk and the vector code. The returned path is the one
// that ran, which may differ from the request.
template <class Sample, bool D2>
MeanPath filterPlaneMean(const PlaneJob<Sample>& job, MeanPath path) {
    MeanEstimator estimator(EstimatorSettings{0, job.peak});
#if defined(LISSELMARK_HAVE_AVX2_PATH)
    const int r = job.weights.diameter / 2;
    // With diameter 7, r is 3: width 10 leaves 4 middle columns and qualifies, width 9 leaves 3
    // and takes the scalar walk.
    const bool oneVectorWide = job.source.width - 2 * r >= 4;
    if (path == MeanPath::Avx2 && oneVectorWide && meanPathSupported(MeanPath::Avx2)) {
        if constexpr (kFloatSample<Sample>) {
            // The border columns on the walk, the middle stretch in vectors.
            PlaneWalk<Sample, D2, MeanEstimator> walk(job, estimator);
            // The width test above keeps the two border stretches from overlapping.
            walk.runColumns(0, r);
            walk.runColumns(job.source.width - r, job.source.width);
            avx2::meanFloatMiddleColumns<D2>(job);
        } else {
            avx2::meanPlane<Sample, D2>(job);
        }
        return MeanPath::Avx2;
    }
#endif
    (void)path;
    // An Avx512 request also ends up here, since only Avx2 is matched above.
    walkPlane<Sample, D2>(job, estimator);
    return MeanPath::Scalar;
}

// The header only declares the template, so a further sample type needs its own instantiations
// here to link.
template MeanPath filterPlaneMean<std::uint8_t, false>(const PlaneJob<std::uint8_t>&, MeanPath);
template MeanPath filterPlaneMean<std::uint8_t, true>(const PlaneJob<std::uint8_t>&, MeanPath);
template MeanPath filterPlaneMean<std::uint16_t, false>(const PlaneJob<std::uint16_t>&, MeanPath);
template MeanPath filterPlaneMean<std::uint16_t, true>(const PlaneJob<std::uint16_t>&, MeanPath);
template MeanPath filterPlaneMean<float, false>(const PlaneJob<float>&, MeanPath);
template MeanPath filterPlaneMean<float, true>(const PlaneJob<float>&, MeanPath);

}  // namespace lisselmark
