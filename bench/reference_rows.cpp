// The literal references beside the production routines: the mean on the
// whole frame; the median and the dense fit, which are far slower, on a crop
// of the luma plane, with the production estimator on the same crop.
#include <cstdint>
#include <string>

#include "bench_rows.h"
#include "dense_fit_estimator.h"
#include "estimators/median/median_kernels.h"
#include "estimators/median/median_plane.h"
#include "estimators/plane_filter.h"
#include "estimators/fit/regression_plane.h"
#include "frame_timing.h"
#include "reference_median.h"
#include "reference_walk.h"

namespace lisselmark::bench {

namespace {

// The crop holds 256 x 64 = 16,384 samples, the first count registerCropRow hands to timeFrames.
constexpr int kCropWidth = 256;
constexpr int kCropHeight = 64;

// `spatial` goes in as the plain pointer from get(), so `t` has to stay alive while the result is
// in use. registerReferenceMean keeps to this by building the result as a temporary inside the
// call, with the tables outside it.
reference::Tables referenceTables(const BenchTables& t) {
    return {t.spatial.get(), t.weights().diffCentre, t.diameter, t.peak, t.d2};
}

// Shared by the row's name and its tables, so that the name cannot state another diameter than the
// one measured.
constexpr int kReferenceMeanDiameter = 5;

template <class Sample>
void registerReferenceMean(const BenchFrame<Sample>& frame, bool d2) {
    // The row is labelled Scalar because referenceMean is given no kernels and so has no level to
    // vary.
    const std::string name = rowName("reference/mean", frame.bits, d2, kReferenceMeanDiameter, IsaLevel::Scalar, frame.content);
    // The closure holds `frame` by reference and runs after this function has returned, so the
    // frames must outlive the benchmark run. `d2` is copied.
    withExtremes(benchmark::RegisterBenchmark(name.c_str(),
                                              [&frame, d2](benchmark::State& state) {
                                                  const BenchTables tables(kReferenceMeanDiameter, frame.bits, d2);
                                                  BenchFrame<Sample> out = makeOutputFrame(frame);
                                                  // Both counts are the whole frame's here, as nothing
                                                  // is cropped; registerCropRow passes two different
                                                  // ones. The tables and the output frame are made
                                                  // before this call and stay out of the timed body.
                                                  timeFrames(state, frame.sampleCount(), frame.sampleCount(), [&] {
                                                      filterFrame(frame, out, tables, [&](const PlaneJob<Sample>& job) {
                                                          reference::referencePlane(
                                                              job.source, job.reference, job.destination,
                                                              referenceTables(tables), reference::referenceMean);
                                                      });
                                                  });
                                              }))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

// `Estimator` on the top-left crop of the luma plane.
template <class Estimator, class Sample>
void registerCropRow(const std::string& name, const BenchFrame<Sample>& frame, int resType, int d,
                     IsaLevel level = IsaLevel::Scalar) {
    withExtremes(benchmark::RegisterBenchmark(name.c_str(), [&frame, resType, d, level](benchmark::State& state) {
        const BenchTables tables(d, frame.bits, false);
        BenchFrame<Sample> out = makeOutputFrame(frame);
        // planeJob describes the full luma plane; the next lines narrow it. Source, reference and
        // destination have to be cut to the same size, or the walk would cover samples outside the
        // crop.
        PlaneJob<Sample> job = planeJob(frame, out, 0, tables);
        job.source = frame.planes[0].crop(kCropWidth, kCropHeight);
        // With d2 off the plane serves as its own reference, so it must be the same crop as the
        // source.
        job.reference = job.source;
        // Width and height alone change: the destination keeps its pointer and stride, and the
        // result lands in the top-left corner of a full-size plane.
        job.destination.width = kCropWidth;
        job.destination.height = kCropHeight;
        timeFrames(state, std::int64_t{kCropWidth} * kCropHeight, frame.sampleCount(), [&] {
            // Built inside the timed body, so an estimator starts fresh on each pass and its
            // construction is part of the cost.
            Estimator estimator(
                EstimatorSettings{resType, tables.peak, &fitKernelsFor(level), &medianKernelsFor(level)});
            filterPlaneWith<Sample, false>(job, estimator);
            benchmark::DoNotOptimize(out.planes[0].samples.data());
        });
    }))->Unit(benchmark::kMillisecond);
}

}  // namespace

void registerReferenceRows(const BenchFrames& frames) {
    const ContentFrames& main = frames.main();
    const FrameContent& content = main.content();
    registerReferenceMean(main.bits8, false);
    registerReferenceMean(main.bits8, true);
    registerReferenceMean(main.bits16, false);

    const IsaLevel scalar = IsaLevel::Scalar;
    // The literal median and the production rows below share the frame, the diameter 5 and the
    // type 1, so their times can be divided directly. The literal one has a single row, the
    // production one a row per level.
    registerCropRow<reference::LiteralMedianEstimator>(
        rowName("reference/median", 16, false, 5, scalar, content, "crop"), main.bits16, 1, 5);
    for (IsaLevel level : benchLevels())
        registerCropRow<MedianPlanes>(rowName("median", 16, false, 5, level, content, "crop"), main.bits16, 1, 5,
                                      level);
    for (int d : {5, 9}) {
        registerCropRow<DenseFitEstimator>(rowName("reference/densefit", 8, false, d, scalar, content, "crop"),
                                           main.bits8, 3, d);
        for (IsaLevel level : benchLevels())
            registerCropRow<RegressionPlanes>(rowName("regression", 8, false, d, level, content, "crop"), main.bits8,
                                              3, d, level);
    }
}

}  // namespace lisselmark::bench
