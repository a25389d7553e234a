// The lisselmark tool run as a program on clips written here, file to file:
// - its peak resident memory on 100 and 2000 frames of 320x240 at every
//   thread count the machine has, which is flat when nothing grows with the
//   length of the clip;
// - its peak resident memory at 1080p and 2160p with the input from a file
//   and from a pipe, which should be about the same: the tool reads a pipe
//   as it filters, as it reads a file;
// - its wall time on 60 frames of 1080p with the default mean at 1 to all
//   threads: the scaling of the whole pipeline (reading, filtering, writing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench_rows.h"
#include "frame_timing.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace lisselmark::bench {

namespace {

using ScratchFolder = cli::test::TempDir;

constexpr int kDistinctPictures = 4;

// An 8-bit 4:2:0 clip of noise: a few pictures, repeated.
void writeClip(const std::string& path, int width, int height, int frames) {
    const std::size_t pictureBytes = static_cast<std::size_t>(width) * height * 3 / 2;
    std::vector<std::string> pictures;
    std::uint32_t state = 12345;
    for (int n = 0; n < kDistinctPictures; ++n) {
        std::string picture(pictureBytes, '\0');
        for (char& sample : picture) {
            state = state * 1664525u + 1013904223u;
            sample = static_cast<char>(state >> 24);
        }
        pictures.push_back("FRAME\n" + picture);
    }
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W" << width << " H" << height << " F25:1 Ip A1:1 C420jpeg\n";
    for (int n = 0; n < frames; ++n) out << pictures[static_cast<std::size_t>(n % kDistinctPictures)];
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Runs the tool on a clip once per iteration and reports its peak memory.
void registerToolRow(const std::string& name, const std::string& tool, int width, int height, int frames, int threads,
                     bool pipedInput = false) {
    withExtremes(benchmark::RegisterBenchmark(
                     name.c_str(),
                     [=](benchmark::State& state) {
                         const ScratchFolder folder;
                         writeClip(folder.file("in.y4m"), width, height, frames);
                         const std::vector<std::string> args = {"--quiet", "--threads", std::to_string(threads),
                                                                pipedInput ? "-" : folder.file("in.y4m"),
                                                                folder.file("out.y4m")};
                         ToolLaunch launch;
                         if (pipedInput) launch.pipedInput = folder.file("in.y4m");
                         double peak = 0.0;
                         for (auto _ : state) {
                             const ToolRun run = runTool(tool, args, launch);
                             if (!run.ok) {
                                 state.SkipWithError("the tool failed");
                                 return;
                             }
                             peak = std::max(peak, run.peakMiB);
                         }
                         state.counters["peak_rss_MiB"] = peak;
                         state.counters["fps"] =
                             benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
                     }))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

}  // namespace

void registerToolRows(const std::string& toolPath) {
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    for (int frames : {100, 2000}) {
        registerToolRow("tool/memory/8bit/320x240/" + std::string(isaLevelName(filterLevel())) +
                            "/frames=" + std::to_string(frames) + "/threads=" + std::to_string(cores),
                        toolPath, 320, 240, frames, cores);
    }
    for (const auto& [size, width, height] :
         {std::tuple<const char*, int, int>{"1080p", 1920, 1080}, {"2160p", 3840, 2160}}) {
        for (const bool piped : {false, true}) {
            registerToolRow("tool/memory/8bit/" + std::string(size) + "/" + isaLevelName(filterLevel()) +
                                (piped ? "/pipe" : "/file") + "/frames=40/threads=" + std::to_string(cores),
                            toolPath, width, height, 40, cores, piped);
        }
    }
    std::vector<int> threadCounts = {1, 2, 4, 8};
    if (cores > 8) threadCounts.push_back(cores);
    for (int threads : threadCounts) {
        registerToolRow("tool/mean/8bit/1080p/" + std::string(isaLevelName(filterLevel())) +
                            "/frames=60/threads=" + std::to_string(threads),
                        toolPath, 1920, 1080, 60, threads);
    }
}

}  // namespace lisselmark::bench
