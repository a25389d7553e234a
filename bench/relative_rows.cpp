// Each estimator's cost relative to the weighted mean, measured in the same
// run on the same frame, so that a loaded machine disturbs both alike.
#include <string>

#include "bench_rows.h"
#include "estimators/mean/mean_plane.h"
#include "estimators/median/median_plane.h"
#include "estimators/plane_filter.h"
#include "estimators/fit/regression_plane.h"
#include "frame_timing.h"
#include "estimators/median/median_kernels.h"
#include "estimators/fit/fit_kernels.h"

namespace lisselmark::bench {

namespace {

// One frame through `Estimator`, one estimator object per frame.
template <class Estimator, class Sample, bool D2>
void filterWith(const BenchFrame<Sample>& frame, BenchFrame<Sample>& out, const BenchTables& tables, int resType) {
    // Runs inside the timed call, so the construction counts towards the estimator's cost. The
    // same object then serves the jobs of the whole frame.
    Estimator estimator(
        EstimatorSettings{resType, tables.peak, &fitKernelsFor(filterLevel()), &medianKernelsFor(filterLevel())});
    filterFrame(frame, out, tables, [&](const PlaneJob<Sample>& job) { filterPlaneWith<Sample, D2>(job, estimator); });
}

// D2 is a template argument because the plane routines take it at compile time; the tables must be
// built with the same value.
template <class Sample, bool D2>
void relativeRow(benchmark::State& state, const BenchFrame<Sample>& frame, int d) {
    using Median = MedianPlanes;
    using Regression = RegressionPlanes;
    const BenchTables tables(d, frame.bits, D2);
    // The four filters write to the same output in turn, since the times are wanted and not the
    // pictures.
    BenchFrame<Sample> out = makeOutputFrame(frame);
    constexpr int kRounds = 3;
    // Declared outside the loop because the counters are computed after it. Each iteration
    // overwrites them, and the row is registered with a single one.
    double mean = 0.0, median = 0.0, cwmedian = 0.0, regression = 0.0;
    const MeanKernels& bestKernels = meanKernelsFor(filterLevel());
    for (auto _ : state) {
        // The best of three rounds discards rounds slowed by other work. The mean comes first and
        // is the divisor of the three ratios below.
        mean = bestSeconds(kRounds, [&] {
            filterFrame(frame, out, tables,
                        [&](const PlaneJob<Sample>& job) { filterPlaneMean<Sample, D2>(job, bestKernels); });
        });
        // The types 1 and 2 select the plain and the "cwmedian" form of the same class; 3 goes
        // with the regression.
        median = bestSeconds(kRounds, [&] { filterWith<Median, Sample, D2>(frame, out, tables, 1); });
        cwmedian = bestSeconds(kRounds, [&] { filterWith<Median, Sample, D2>(frame, out, tables, 2); });
        regression = bestSeconds(kRounds, [&] { filterWith<Regression, Sample, D2>(frame, out, tables, 3); });
    }
    // The mean is the one absolute figure; the others are ratios. A mean of 4 ms beside a median
    // of 10 ms gives median_x_mean = 2.5.
    const double samples = static_cast<double>(frame.sampleCount());
    state.counters["mean_ns_per_sample"] = mean * 1e9 / samples;
    state.counters["median_x_mean"] = median / mean;
    state.counters["cwmedian_x_mean"] = cwmedian / mean;
    state.counters["regression_x_mean"] = regression / mean;
}

template <class Sample>
void registerRelativeRowsFor(const BenchFrame<Sample>& frame) {
    for (bool d2 : {false, true}) {
        for (int d : kDiameters) {
            const std::string name = rowName("relative", frame.bits, d2, d, filterLevel(), frame.content);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&frame, d, d2](benchmark::State& state) {
                    // withD2 turns the runtime flag into an argument whose type carries it as a
                    // constant, which relativeRow needs as a template argument.
                    withD2(d2, [&](auto d2Form) { relativeRow<Sample, decltype(d2Form)::value>(state, frame, d); });
                })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
}

}  // namespace

// The generic lambda lets each frame's sample type pick its own instance. The rows keep references
// to these frames, so `frames` must outlive the run.
void registerRelativeRows(const BenchFrames& frames) {
    frames.main().forEach([](const auto& frame) { registerRelativeRowsFor(frame); });
}

}  // namespace lisselmark::bench
