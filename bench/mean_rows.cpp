/*
 * Registers the weighted mean's rows with Google Benchmark; nothing is filtered until the
 * benchmarks are run. Each row's closure builds its own tables and output frame, then times whole
 * frames through filterPlaneMean. The closures refer to the input frames, so the BenchFrames
 * object must outlive the run.
 */
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "estimators/mean/mean_plane.h"
#include "frame_timing.h"

namespace lisselmark::bench {

namespace {

template <class Sample>
void registerMeanRowsFor(const BenchFrame<Sample>& frame, const std::vector<bool>& d2s, const std::vector<int>& diameters) {
    for (bool d2 : d2s) {
        for (int d : diameters) {
            for (IsaLevel level : benchLevels()) {
                const std::string name = rowName("mean", frame.bits, d2, d, level, frame.content);
                // The frame is captured by reference because it is large and lives on; the loop
                // variables must be copied, as they are gone when the row runs.
                withExtremes(benchmark::RegisterBenchmark(name.c_str(), [&frame, d, d2,
                                                                         level](benchmark::State& state) {
                    // Tables, output frame and kernels are set up before timeFrames, so their cost
                    // stays out of the reported time.
                    const BenchTables tables(d, frame.bits, d2);
                    BenchFrame<Sample> out = makeOutputFrame(frame);
                    const MeanKernels& kernels = meanKernelsFor(level);
                    withD2(d2, [&](auto d2Form) {
                        constexpr bool D2 = decltype(d2Form)::value;
                        timeFrames(state, frame.sampleCount(), frame.sampleCount(), [&] {
                            filterFrame(frame, out, tables, [&](const PlaneJob<Sample>& job) {
                                filterPlaneMean<Sample, D2>(job, kernels);
                            });
                        });
                    });
                }))->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

// Yields 62 rows per level: 24 for the main content with both d2 forms, 12 for each of the other
// three, and 2 synthetic.
void registerMeanRows(const BenchFrames& frames) {
    const std::vector<int> diameters(std::begin(kDiameters), std::end(kDiameters));
    for (const ContentFrames& content : frames.real) {
        content.forEach(
            [&](const auto& frame) { registerMeanRowsFor(frame, d2Forms(content.content()), diameters); });
    }
    // The old test picture, whose faint grain flatters the mean, for comparison.
    registerMeanRowsFor(frames.synthetic.bits8, {false}, {5});
    registerMeanRowsFor(frames.synthetic.bits16, {false}, {5});
}

}  // namespace lisselmark::bench
