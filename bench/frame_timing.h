// Timing of whole frames (or crops) and the counters every row reports.
#ifndef LISSELMARK_BENCH_FRAME_TIMING_H
#define LISSELMARK_BENCH_FRAME_TIMING_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "bench_frame.h"

namespace lisselmark::bench {

// Runs `filter()` once per iteration over `samples` output samples and
// reports ns_per_sample and ms_per_frame. For a crop, ms_per_frame is the
// per-sample time scaled to the whole frame's `frameSamples`.
template <class Filter>
void timeFrames(benchmark::State& state, std::int64_t samples, std::int64_t frameSamples, Filter&& filter) {
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        filter();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perIteration = seconds / static_cast<double>(state.iterations());
    const double nsPerSample = perIteration * 1e9 / static_cast<double>(samples);
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["ms_per_frame"] = nsPerSample * static_cast<double>(frameSamples) * 1e-6;
}

// Seconds of the fastest of `rounds` calls of f(): rows that time several
// routines back to back in one run report each one's least disturbed call.
template <class F>
double bestSeconds(int rounds, F&& f) {
    double best = 0.0;
    for (int k = 0; k < rounds; ++k) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = k == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// Adds the best and the worst repetition to the aggregates of a row (with
// --benchmark_repetitions): on a shared machine the best is the least
// disturbed run. Times and ns_per_sample read best as "min", fps as "max".
inline benchmark::internal::Benchmark* withExtremes(benchmark::internal::Benchmark* row) {
    return row
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// Calls f(std::integral_constant<bool, D2>) with the run-time flag as a type.
template <class F>
void withD2(bool d2, F&& f) {
    if (d2)
        f(std::true_type{});
    else
        f(std::false_type{});
}

// Every plane of `in` through planeFn(job) into `out`, all with the same tables.
template <class Sample, class PlaneFn>
void filterFrame(const BenchFrame<Sample>& in, BenchFrame<Sample>& out, const BenchTables& tables, PlaneFn&& planeFn) {
    for (int p = 0; p < static_cast<int>(in.planes.size()); ++p) planeFn(planeJob(in, out, p, tables));
    benchmark::DoNotOptimize(out.planes[0].samples.data());
    benchmark::ClobberMemory();
}

}  // namespace lisselmark::bench

#endif
