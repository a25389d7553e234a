#ifndef LISSELMARK_PLUGIN_FRAME_ROUTINES_H
#define LISSELMARK_PLUGIN_FRAME_ROUTINES_H

#include <cstdint>


#include "estimators/mean/mean_plane.h"
#include "estimators/median/median_plane.h"
#include "weights/float_samples.h"
#include "estimators/plane_filter.h"
#include "estimators/fit/regression_plane.h"
#include "plugin/arguments.h"
#include "plugin/filter_instance.h"

namespace lisselmark {

namespace detail {

template <class Face, class Sample>
PlaneView<Sample> readView(const typename Face::Frame* frame, int plane, const typename Face::Api* vsapi) {
    PlaneView<Sample> view;
    view.data = reinterpret_cast<const Sample*>(vsapi->getReadPtr(frame, plane));
    view.stride =
        static_cast<std::ptrdiff_t>(vsapi->getStride(frame, plane)) / static_cast<std::ptrdiff_t>(sizeof(Sample));
    view.width = vsapi->getFrameWidth(frame, plane);
    view.height = vsapi->getFrameHeight(frame, plane);
    return view;
}

template <class Face, class Sample>
MutablePlaneView<Sample> writeView(typename Face::Frame* frame, int plane, const typename Face::Api* vsapi) {
    MutablePlaneView<Sample> view;
    view.data = reinterpret_cast<Sample*>(vsapi->getWritePtr(frame, plane));
    view.stride =
        static_cast<std::ptrdiff_t>(vsapi->getStride(frame, plane)) / static_cast<std::ptrdiff_t>(sizeof(Sample));
    view.width = vsapi->getFrameWidth(frame, plane);
    view.height = vsapi->getFrameHeight(frame, plane);
    return view;
}

}  // namespace detail

// How a frame call filters its planes with an estimator, on the generic walk
// or through the estimator's own plane routine: one estimator object serves
// the whole call, so per-frame scratch is obtained once.
template <class Estimator>
class EstimatorPlanes {
public:
    template <class Face>
    explicit EstimatorPlanes(const FilterInstance<Face>& instance)
        : estimator_(EstimatorSettings{instance.resType, instance.peak, instance.fitKernels, instance.medianKernels}) {}

    template <class Sample, bool D2>
    void filter(const PlaneJob<Sample>& job) {
        filterPlaneWith<Sample, D2>(job, estimator_);
    }

private:
    Estimator estimator_;
};

// The mean's planes go through the kernels chosen at creation.
class MeanPlanes {
public:
    template <class Face>
    explicit MeanPlanes(const FilterInstance<Face>& instance) : kernels_(*instance.meanKernels) {}

    template <class Sample, bool D2>
    void filter(const PlaneJob<Sample>& job) const {
        filterPlaneMean<Sample, D2>(job, kernels_);
    }

private:
    const MeanKernels& kernels_;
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

// How a clip's samples are stored and read.
enum class SampleKind { Bytes, Words, Floats };  // 8-bit, 9- to 16-bit, 32-bit float

inline SampleKind sampleKindOf(const ClipFacts& clip) {
    if (clip.sampleType != 0) return SampleKind::Floats;
    return clip.bitsPerSample > 8 ? SampleKind::Words : SampleKind::Bytes;
}

// The largest sample value the tables are built for: 2^bits - 1, and 65535
// for float clips, which are weighted as 16-bit ones.
inline std::int32_t tablePeak(const ClipFacts& clip) {
    if (sampleKindOf(clip) == SampleKind::Floats) return kFloatPeak;
    return static_cast<std::int32_t>((std::int64_t{1} << clip.bitsPerSample) - 1);
}

namespace detail {

// How each estimator family filters the planes of a sample type.
template <class Sample>
using MeanPlanesFor = MeanPlanes;
template <class Sample>
using MedianPlanesFor = EstimatorPlanes<MedianPlanes>;
template <class Sample>
using RegressionPlanesFor = EstimatorPlanes<RegressionPlanes>;

template <class Face, class Sample, template <class> class PlanesFor>
ProcessFrameFn<Face> routineFor(bool d2) {
    return d2 ? &processFrame<Face, Sample, true, PlanesFor<Sample>>
              : &processFrame<Face, Sample, false, PlanesFor<Sample>>;
}

template <class Face, template <class> class PlanesFor>
ProcessFrameFn<Face> routineFor(SampleKind kind, bool d2) {
    switch (kind) {
    case SampleKind::Bytes: return routineFor<Face, std::uint8_t, PlanesFor>(d2);
    case SampleKind::Words: return routineFor<Face, std::uint16_t, PlanesFor>(d2);
    case SampleKind::Floats:
    default: return routineFor<Face, float, PlanesFor>(d2);
    }
}

}  // namespace detail

// The frame routine for a sample kind, an estimator number (0 to 3, checked
// at creation) and the d2 form.
template <class Face>
ProcessFrameFn<Face> chooseFrameRoutine(SampleKind kind, int resType, bool d2) {
    switch (resType) {
    case 0: return detail::routineFor<Face, detail::MeanPlanesFor>(kind, d2);
    case 1:
    case 2:
        // One routine serves both medians; it reads resType from the instance.
        return detail::routineFor<Face, detail::MedianPlanesFor>(kind, d2);
    case 3:
    default: return detail::routineFor<Face, detail::RegressionPlanesFor>(kind, d2);
    }
}

}  // namespace lisselmark

#endif
