// The tool against the bench: each real frame written as a clip and filtered
// file to file by the lisselmark program with the default mean, one frame at
// a time (--threads 1) at a given level, beside the mean's plane routine on
// the same frame in this process. The tool's cost per frame is the
// difference between a run over the whole clip and a run over its first
// frames, so that its start (loading the library, building the tables) does
// not count. The tool runs on any processor, as a user runs it, even where
// this program is bound to one: its reading and writing, which grow with the
// bytes of a sample, then overlap with its filtering as they do for users,
// and what remains over the plane routine is what they do not hide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_rows.h"
#include "estimators/mean/mean_plane.h"
#include "frame_timing.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace lisselmark::bench {

namespace {

constexpr int kShortRunFrames = 2;
constexpr int kRounds = 5;
constexpr int kRoutineCallsPerRound = 2;
// The frames the whole run filters beyond the short one: enough for about a
// quarter of a second of filtering, so that the few milliseconds a start
// varies by stay small beside it, and at least six.
constexpr double kExtraFramesSeconds = 0.25;
constexpr int kMinExtraFrames = 6;
constexpr int kMaxExtraFrames = 30;

int extraFramesFor(double planeSeconds) {
    const double wanted = std::ceil(kExtraFramesSeconds / planeSeconds);
    return static_cast<int>(std::clamp(wanted, double{kMinExtraFrames}, double{kMaxExtraFrames}));
}

// `frames` copies of `frame` as a 4:2:0 clip, 16-bit samples little-endian.
template <class Sample>
void writeClip(const std::string& path, const BenchFrame<Sample>& frame, int frames) {
    std::ofstream out(path, std::ios::binary);
    const std::string colourSpace = frame.bits == 8 ? "420jpeg" : "420p" + std::to_string(frame.bits);
    out << "YUV4MPEG2 W" << kFrameWidth << " H" << kFrameHeight << " F25:1 Ip A1:1 C" << colourSpace << "\n";
    std::string picture;
    for (const BenchPlane<Sample>& plane : frame.planes) {
        for (int y = 0; y < plane.height; ++y) {
            const Sample* row = plane.samples.data() + static_cast<std::ptrdiff_t>(y) * plane.stride;
            for (int x = 0; x < plane.width; ++x) {
                picture.push_back(static_cast<char>(row[x] & 0xff));
                if constexpr (sizeof(Sample) == 2) picture.push_back(static_cast<char>(row[x] >> 8));
            }
        }
    }
    for (int n = 0; n < frames; ++n) out << "FRAME\n" << picture;
    if (!out) throw std::runtime_error("cannot write " + path);
}

template <class Sample>
void agreementRow(benchmark::State& state, const std::string& tool, const BenchFrame<Sample>& frame, int d,
                  IsaLevel level) {
    const BenchTables tables(d, frame.bits, false);
    BenchFrame<Sample> out = makeOutputFrame(frame);
    const MeanKernels& kernels = meanKernelsFor(level);
    const auto filterInProcess = [&] {
        filterFrame(frame, out, tables,
                    [&](const PlaneJob<Sample>& job) { filterPlaneMean<Sample, false>(job, kernels); });
    };
    const int clipFrames = kShortRunFrames + extraFramesFor(bestSeconds(1, filterInProcess));

    const cli::test::TempDir folder;
    writeClip(folder.file("in.y4m"), frame, clipFrames);
    const auto toolArgs = [&](int frames) {
        return std::vector<std::string>{"--quiet", "--threads", "1", "--diameter", std::to_string(d), "--frames",
                                        std::to_string(frames), folder.file("in.y4m"), folder.file("out.y4m")};
    };
    ToolLaunch launch;
    launch.environment = {std::string("LISSELMARK_ISA=") + isaLevelName(level)};
    launch.watchMemory = false;
    launch.anyProcessor = true;

    double shortRun = 0.0, longRun = 0.0, plane = 0.0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Each run writes a new file: truncating the last run's output
            // would cost the next run time for frames it does not write.
            std::filesystem::remove(folder.file("out.y4m"));
            const ToolRun first = runTool(tool, toolArgs(kShortRunFrames), launch);
            std::filesystem::remove(folder.file("out.y4m"));
            const ToolRun whole = runTool(tool, toolArgs(clipFrames), launch);
            if (!first.ok || !whole.ok) {
                state.SkipWithError("the tool failed");
                return;
            }
            // The plane routine is timed in each round too, so that its best
            // and the tool's come from the same stretch of time on a machine
            // whose load changes.
            const double routine = bestSeconds(kRoutineCallsPerRound, filterInProcess);
            shortRun = round == 0 ? first.seconds : std::min(shortRun, first.seconds);
            longRun = round == 0 ? whole.seconds : std::min(longRun, whole.seconds);
            plane = round == 0 ? routine : std::min(plane, routine);
        }
    }
    const double samples = static_cast<double>(frame.sampleCount());
    const double toolPerFrame = (longRun - shortRun) / (clipFrames - kShortRunFrames);
    state.counters["tool_ns_per_sample"] = toolPerFrame * 1e9 / samples;
    state.counters["mean_ns_per_sample"] = plane * 1e9 / samples;
    state.counters["tool_x_mean"] = toolPerFrame / plane;
}

template <class Sample>
void registerAgreementRows(const std::string& tool, const BenchFrame<Sample>& frame) {
    for (int d : {5, 9}) {
        for (IsaLevel level : benchLevels()) {
            const std::string name = rowName("tool/agreement/mean", frame.bits, false, d, level, frame.content);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [tool, &frame, d, level](benchmark::State& state) {
                                             agreementRow(state, tool, frame, d, level);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                // Each run is already the best of kRounds; runs asked to
                // repeat every row leave these as they are.
                ->Repetitions(1);
        }
    }
}

}  // namespace

void registerToolAgreementRows(const std::string& toolPath, const BenchFrames& frames) {
    // Every width the tool reads on the main content, 8 bits on the others.
    const ContentFrames& main = frames.main();
    registerAgreementRows(toolPath, main.bits8);
    registerAgreementRows(toolPath, main.bits10);
    registerAgreementRows(toolPath, main.bits16);
    for (std::size_t c = 1; c < frames.real.size(); ++c) registerAgreementRows(toolPath, frames.real[c].bits8);
}

}  // namespace lisselmark::bench
