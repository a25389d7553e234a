#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_rows.h"
#include "estimators/mean_plane.h"
#include "frame_timing.h"

namespace lisselmark::bench {

namespace {

template <class Sample>
void registerMeanRowsFor(const BenchFrame<Sample>& frame) {
    std::vector<MeanPath> paths{MeanPath::Scalar};
    if (bestMeanPath() != MeanPath::Scalar) paths.push_back(bestMeanPath());
    for (bool d2 : {false, true}) {
        for (int d : kDiameters) {
            for (MeanPath path : paths) {
                const std::string name = rowName("mean", frame.bits, d2, d, meanPathName(path));
                withExtremes(benchmark::RegisterBenchmark(name.c_str(), [&frame, d, d2, path](benchmark::State& state) {
                    const BenchTables tables(d, frame.bits, d2);
                    BenchFrame<Sample> out = makeOutputFrame(frame);
                    bool ranAsked = true;
                    withD2(d2, [&](auto d2Form) {
                        constexpr bool D2 = decltype(d2Form)::value;
                        timeFrames(state, frame.sampleCount(), frame.sampleCount(), [&] {
                            filterFrame(frame, out, tables, [&](const PlaneJob<Sample>& job) {
                                ranAsked = filterPlaneMean<Sample, D2>(job, path) == path && ranAsked;
                            });
                        });
                    });
                    if (!ranAsked) state.SkipWithError("another path ran");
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
