// The weighted mean of a plane through the kernels chosen at creation.

#include "estimators/mean/mean_plane.h"

#include <cstdint>
#include <type_traits>

#include "estimators/mean/mean_estimator.h"
#include "estimators/plane_walk.h"

namespace lisselmark {

namespace {

// Whether a 9- to 15-bit plane in 16-bit storage holds a sample above peak.
bool anySampleAbove(const PlaneView<std::uint16_t>& plane, int peak) {
    for (int y = 0; y < plane.height; ++y) {
        const std::uint16_t* row = plane.row(y);
        std::uint16_t highest = 0;
        // The whole row is reduced to its maximum before the one comparison with peak, so the scan
        // ends after the first row that exceeds it. A sample equal to peak does not count as
        // above.
        for (int x = 0; x < plane.width; ++x) highest = row[x] > highest ? row[x] : highest;
        if (highest > peak) return true;
    }
    return false;
}

// The floats' kernels compute the middle stretch only, `lanes` samples a
// vector.
template <bool D2>
bool filterFloatPlane(const PlaneJob<float>& job, const MeanKernels& kernels) {
    MeanEstimator estimator(EstimatorSettings{0, job.peak});
    PlaneWalk<float, D2, MeanEstimator> walk(job, estimator);
    const int r = job.weights.diameter / 2;
    const int width = job.source.width;
    // With diameter 7, r is 3, so a width of 13 leaves 7 middle columns: too few for one vector of
    // 8 lanes, and the walk takes the whole plane.
    if (width - 2 * r < kernels.lanes) {
        walk.run();
        return false;
    }
    // These two ranges and the kernel's columns r to width - r - 1 cover each column exactly once.
    walk.runColumns(0, r);
    walk.runColumns(width - r, width);
    kernels.floatMiddle[D2](job);
    return true;
}

}  // namespace

template <class Sample, bool D2>
bool filterPlaneMean(const PlaneJob<Sample>& job, const MeanKernels& kernels) {
    if constexpr (kFloatSample<Sample>) {
        return filterFloatPlane<D2>(job, kernels);
    } else {
        // Negative when the plane is narrower than 2r, which sends it to the walk whatever the
        // lane count.
        const int middleWidth = job.source.width - 2 * (job.weights.diameter / 2);
        // Unlike the float kernels, these also fill the border columns, so no walk is needed
        // beside them. Scanning the source alone suffices for the clamp choice: neighbours come
        // from it, while centres from the reference are clamped in either variant.
        if (middleWidth >= kernels.lanes) {
            if constexpr (std::is_same_v<Sample, std::uint8_t>) {
                kernels.plain8[D2](job);
            } else {
                // Neighbours are read without clamping unless the plane needs it.
                const bool clamp = job.peak < 0xFFFF && anySampleAbove(job.source, job.peak);
                (clamp ? kernels.clamped16[D2] : kernels.plain16[D2])(job);
            }
            return true;
        }
        MeanEstimator estimator(EstimatorSettings{0, job.peak});
        walkPlane<Sample, D2>(job, estimator);
        return false;
    }
}

// The template's body is visible only in this source, so callers elsewhere can link only against
// the combinations instantiated here.
template bool filterPlaneMean<std::uint8_t, false>(const PlaneJob<std::uint8_t>&, const MeanKernels&);
template bool filterPlaneMean<std::uint8_t, true>(const PlaneJob<std::uint8_t>&, const MeanKernels&);
template bool filterPlaneMean<std::uint16_t, false>(const PlaneJob<std::uint16_t>&, const MeanKernels&);
template bool filterPlaneMean<std::uint16_t, true>(const PlaneJob<std::uint16_t>&, const MeanKernels&);
template bool filterPlaneMean<float, false>(const PlaneJob<float>&, const MeanKernels&);
template bool filterPlaneMean<float, true>(const PlaneJob<float>&, const MeanKernels&);

}  // namespace lisselmark
