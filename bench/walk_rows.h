// Rows for an estimator on its own plane routine or on the generic plane
// walk, one estimator object per frame as the frame routines use it.
#ifndef LISSELMARK_BENCH_WALK_ROWS_H
#define LISSELMARK_BENCH_WALK_ROWS_H

#include <string>
#include <type_traits>

#include "bench_frames.h"
#include "bench_rows.h"
#include "estimators/plane_filter.h"
#include "frame_timing.h"
#include "estimators/median/median_kernels.h"
#include "estimators/fit/fit_kernels.h"

namespace lisselmark::bench {

// Registers one row for each d2 form, diameter and level: two forms, three diameters and two
// levels would make 12 rows. The lambda runs only when the benchmarks do and holds `frame` by
// reference, so the frames have to outlive that run.
template <class Estimator, class Sample>
void registerWalkRowsFor(const std::string& estimatorName, int resType, const BenchFrame<Sample>& frame) {
    for (bool d2 : d2Forms(frame.content)) {
        for (int d : kDiameters) {
            for (IsaLevel level : benchLevels()) {
                const std::string name = rowName(estimatorName, frame.bits, d2, d, level, frame.content);
                withExtremes(benchmark::RegisterBenchmark(name.c_str(), [&frame, d, d2, resType,
                                                                         level](benchmark::State& state) {
                    // Tables and output frame are built before timeFrames() is called, which keeps
                    // the cost of making them out of the timed callback.
                    const BenchTables tables(d, frame.bits, d2);
                    BenchFrame<Sample> out = makeOutputFrame(frame);
                    const EstimatorSettings settings{resType, tables.peak, &fitKernelsFor(level),
                                                     &medianKernelsFor(level)};
                    // filterPlaneWith takes D2 as a template argument, so withD2() hands the
                    // runtime flag over as a type whose value is a constant.
                    withD2(d2, [&](auto d2Form) {
                        constexpr bool D2 = decltype(d2Form)::value;
                        timeFrames(state, frame.sampleCount(), frame.sampleCount(), [&] {
                            // Made inside the timed callback, so its construction counts; the
                            // planes filterFrame() passes on share this one object.
                            Estimator estimator(settings);
                            filterFrame(frame, out, tables, [&](const PlaneJob<Sample>& job) {
                                filterPlaneWith<Sample, D2>(job, estimator);
                            });
                        });
                    });
                }))->Unit(benchmark::kMillisecond);
            }
        }
    }
}

// Every real content; `FloatEstimator` serves the float frames.
template <class Estimator, class FloatEstimator = Estimator>
void registerWalkRows(const std::string& estimatorName, int resType, const BenchFrames& frames) {
    for (const ContentFrames& content : frames.real) {
        // The sample type is read off the first plane's container and picks the estimator at
        // compile time: floating-point samples take FloatEstimator, others Estimator.
        content.forEach([&](const auto& frame) {
            using Sample = typename std::decay_t<decltype(frame.planes[0].samples)>::value_type;
            using E = std::conditional_t<std::is_floating_point_v<Sample>, FloatEstimator, Estimator>;
            registerWalkRowsFor<E>(estimatorName, resType, frame);
        });
    }
}

}  // namespace lisselmark::bench

#endif
