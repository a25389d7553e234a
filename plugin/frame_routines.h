#ifndef LISSELMARK_PLUGIN_FRAME_ROUTINES_H
#define LISSELMARK_PLUGIN_FRAME_ROUTINES_H

#include <cstdint>

#include "estimators/mean_plane.h"
#include "estimators/median_estimator.h"
#include "estimators/plane_walk.h"
#include "estimators/regression_estimator.h"
#include "plugin/filter_instance.h"

namespace lisselmark {

namespace detail {

template <class Face, class Sample>
PlaneView<Sample> readView(const typename Face::Frame* frame, int plane, const typename Face::Api* vsapi) {
    PlaneView<Sample> view;
    view.data = reinterpret_cast<const Sample*>(vsapi->getReadPtr(frame, plane));
    view.stride = static_cast<std::ptrdiff_t>(vsapi->getStride(frame, plane)) /
                  static_cast<std::ptrdiff_t>(sizeof(Sample));
    view.width = vsapi->getFrameWidth(frame, plane);
    view.height = vsapi->getFrameHeight(frame, plane);
    return view;
}

template <class Face, class Sample>
MutablePlaneView<Sample> writeView(typename Face::Frame* frame, int plane, const typename Face::Api* vsapi) {
    MutablePlaneView<Sample> view;
    view.data = reinterpret_cast<Sample*>(vsapi->getWritePtr(frame, plane));
    view.stride = static_cast<std::ptrdiff_t>(vsapi->getStride(frame, plane)) /
                  static_cast<std::ptrdiff_t>(sizeof(Sample));
    view.width = vsapi->getFrameWidth(frame, plane);
    view.height = vsapi->getFrameHeight(frame, plane);
    return view;
}

}  // namespace detail

// How a frame call filters its planes with an estimator on the generic walk:
// one estimator object serves the whole call, so per-frame scratch is
// obtained once.
template <class Estimator>
class WalkPlanes {
public:
    template <class Face>
    explicit WalkPlanes(const FilterInstance<Face>& instance)
        : estimator_(EstimatorSettings{instance.resType, instance.peak}) {}

    template <class Sample, bool D2>
    void filter(const PlaneJob<Sample>& job) {
        walkPlane<Sample, D2>(job, estimator_);
    }

private:
    Estimator estimator_;
};

// The mean's planes go through the path chosen at creation.
class MeanPlanes {
public:
    template <class Face>
    explicit MeanPlanes(const FilterInstance<Face>& instance) : path_(instance.meanPath) {}

    template <class Sample, bool D2>
    void filter(const PlaneJob<Sample>& job) const {
        filterPlaneMean<Sample, D2>(job, path_);
    }

private:
    MeanPath path_;
};

// Filters every selected plane of a frame with `Planes` (one of the above).
template <class Face, class Sample, bool D2, class Planes>
void processFrame(const typename Face::Frame* src, const typename Face::Frame* pp, typename Face::Frame* dst,
                  const FilterInstance<Face>* instance, const typename Face::Api* vsapi) {
    Planes planes(*instance);
    for (int p = 0; p < instance->numPlanes(); ++p) {
        if (!instance->process[p]) continue;
        PlaneJob<Sample> job;
        job.source = detail::readView<Face, Sample>(src, p, vsapi);
        job.reference = detail::readView<Face, Sample>(pp, p, vsapi);
        job.destination = detail::writeView<Face, Sample>(dst, p, vsapi);
        job.weights = instance->planeWeights(p);
        job.peak = instance->peak;
        planes.template filter<Sample, D2>(job);
    }
}

namespace detail {

template <class Face, class Planes>
ProcessFrameFn<Face> routineFor(bool wide, bool d2) {
    if (wide)
        return d2 ? &processFrame<Face, std::uint16_t, true, Planes> : &processFrame<Face, std::uint16_t, false, Planes>;
    return d2 ? &processFrame<Face, std::uint8_t, true, Planes> : &processFrame<Face, std::uint8_t, false, Planes>;
}

}  // namespace detail

// The frame routine for a sample width (8 bits, or 9 to 16), an estimator
// number (0 to 3, checked at creation) and the d2 form.
template <class Face>
ProcessFrameFn<Face> chooseFrameRoutine(int bitsPerSample, int resType, bool d2) {
    const bool wide = bitsPerSample > 8;
    switch (resType) {
    case 0:
        return detail::routineFor<Face, MeanPlanes>(wide, d2);
    case 1:
    case 2:
        // One routine serves both medians; it reads resType from the instance.
        return detail::routineFor<Face, WalkPlanes<MedianEstimator>>(wide, d2);
    case 3:
    default:
        return detail::routineFor<Face, WalkPlanes<RegressionEstimator>>(wide, d2);
    }
}

}  // namespace lisselmark

#endif
