/*
 * Selects the frame routine for resType 0 by sample width and d2 form, both fixed at compile time
 * as template arguments. The routine wraps each selected plane's host memory in typed views, adds
 * the plane's weights and peak, and passes the job to the plane walk.
 */
#include "plugin/frame_routines.h"

#include <cstdint>

#include "estimators/mean_estimator.h"
#include "estimators/plane_walk.h"

namespace lisselmark {

namespace {

template <class Sample>
PlaneView<Sample> readView(const VSFrameRef* frame, int plane, const VSAPI* vsapi) {
    PlaneView<Sample> view;
    view.data = reinterpret_cast<const Sample*>(vsapi->getReadPtr(frame, plane));
    // The host counts strides in bytes and the views in samples: 1920 bytes are 960 steps of a
    // 16-bit sample. The cast keeps the division signed, since dividing by an unsigned sizeof
    // could turn a negative stride into a huge positive one.
    view.stride = vsapi->getStride(frame, plane) / static_cast<std::ptrdiff_t>(sizeof(Sample));
    view.width = vsapi->getFrameWidth(frame, plane);
    view.height = vsapi->getFrameHeight(frame, plane);
    return view;
}

template <class Sample>
MutablePlaneView<Sample> writeView(VSFrameRef* frame, int plane, const VSAPI* vsapi) {
    MutablePlaneView<Sample> view;
    view.data = reinterpret_cast<Sample*>(vsapi->getWritePtr(frame, plane));
    view.stride = vsapi->getStride(frame, plane) / static_cast<std::ptrdiff_t>(sizeof(Sample));
    view.width = vsapi->getFrameWidth(frame, plane);
    view.height = vsapi->getFrameHeight(frame, plane);
    return view;
}

// One estimator object serves the whole frame call, so per-frame scratch is
// obtained once; the walk runs over every selected plane.
template <class Sample, bool D2, class Estimator>
void processFrame(const VSFrameRef* src, const VSFrameRef* pp, VSFrameRef* dst, const FilterInstance* instance,
                  const VSAPI* vsapi) {
    Estimator estimator(EstimatorSettings{instance->resType, instance->peak});
    // The process array has three entries whatever the format, so the plane count keeps a
    // one-plane clip from reading planes it lacks.
    for (int p = 0; p < instance->numPlanes(); ++p) {
        if (!instance->process[p]) continue;
        PlaneJob<Sample> job;
        job.source = readView<Sample>(src, p, vsapi);
        job.reference = readView<Sample>(pp, p, vsapi);
        job.destination = writeView<Sample>(dst, p, vsapi);
        job.weights = instance->planeWeights(p);
        job.peak = instance->peak;
        walkPlane<Sample, D2>(job, estimator);
    }
}

template <class Estimator>
ProcessFrameFn routineFor(bool wide, bool d2) {
    if (wide) return d2 ? &processFrame<std::uint16_t, true, Estimator> : &processFrame<std::uint16_t, false, Estimator>;
    return d2 ? &processFrame<std::uint8_t, true, Estimator> : &processFrame<std::uint8_t, false, Estimator>;
}

}  // namespace

ProcessFrameFn chooseFrameRoutine(int bitsPerSample, int resType, bool d2) {
    // Samples above 8 bits occupy two bytes each, so a 10-bit clip is read as uint16_t.
    const bool wide = bitsPerSample > 8;
    switch (resType) {
    case 0:
        return routineFor<MeanEstimator>(wide, d2);
    default:
        return nullptr;
    }
}

}  // namespace lisselmark
