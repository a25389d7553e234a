/*
 * Times the production mean on whole frames. For each sample width it registers one row per
 * combination of d2, diameter and level, which makes six rows per level. Registration only stores
 * a callback; the filtering happens when the library runs the row. The callbacks hold the frame by
 * reference, so the frames must outlive the benchmark run.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "estimators/mean_plane.h"
#include "frame_timing.h"

namespace lisselmark::bench {

namespace {

template <class Sample>
void registerMeanRowsFor(const BenchFrame<Sample>& frame) {
    for (bool d2 : {false, true}) {
        for (int d : kDiameters) {
            for (IsaLevel level : benchLevels()) {
                const std::string name = rowName("mean", frame.bits, d2, d, level);
                withExtremes(benchmark::RegisterBenchmark(name.c_str(), [&frame, d, d2,
                                                                         level](benchmark::State& state) {
                    // Tables and output are built before timeFrames starts its clock, so the row
                    // measures filtering alone.
                    const BenchTables tables(d, frame.bits, d2);
                    BenchFrame<Sample> out = makeOutputFrame(frame);
                    const MeanKernels& kernels = meanKernelsFor(level);
                    // D2 is a template argument of filterPlaneMean, so the run-time flag has to
                    // become a type first.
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

void registerMeanRows(const BenchFrames& frames) {
    frames.forEach([](const auto& frame) { registerMeanRowsFor(frame); });
}

}  // namespace lisselmark::bench
