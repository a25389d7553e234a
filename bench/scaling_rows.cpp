// Frames per second of the default mean (8-bit 1080p 4:2:0 of the main
// content, diameter 5) through the built-in host, at 1, 2, 4 and 8 worker
// threads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "bench_rows.h"
#include "frame_timing.h"
#include "lisselmark/host/host.h"

namespace lisselmark::bench {

namespace {

namespace lh = lisselmark::host;

// The clip is 24 * 8 = 192 frames long, but just these 4 are filled separately.
constexpr int kDistinctFrames = 4;
constexpr int kFramesPerThread = 24;  // enough that filling and draining the pipeline hardly count
constexpr int kMaxThreads = 8;

// A clip of the benchmark picture, copied into a few host frames that repeat
// as long as the longest run needs.
lh::Clip benchClip(lh::Core& core, const BenchFrame<std::uint8_t>& picture) {
    // 8-bit integer YUV; the two ones halve the chroma planes in both directions, matching the
    // 4:2:0 picture.
    const lh::Format& format = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 8, 1, 1);
    std::vector<lh::Frame> frames;
    for (int n = 0; n < kDistinctFrames; ++n) {
        lh::Frame f = core.newFrame(format, kFrameWidth, kFrameHeight);
        for (int p = 0; p < 3; ++p) {
            // Copied row by row, because the host's stride and the picture's may differ and a
            // single copy of the plane would then shift the rows.
            const BenchPlane<std::uint8_t>& plane = picture.planes[p];
            for (int y = 0; y < plane.height; ++y)
                std::memcpy(f.writePtr(p) + static_cast<std::ptrdiff_t>(y) * f.stride(p),
                            plane.samples.data() + static_cast<std::ptrdiff_t>(y) * plane.stride,
                            static_cast<std::size_t>(plane.width));
        }
        frames.push_back(std::move(f));
    }
    // Fills up to 192 entries by repeating the first four: entry 5 repeats frame 1. push_back may
    // be given an element of its own vector, even when it has to reallocate.
    for (int n = kDistinctFrames; n < kFramesPerThread * kMaxThreads; ++n)
        frames.push_back(frames[n % kDistinctFrames]);
    return core.clipFromFrames(std::move(frames));
}

}  // namespace

// The closure copies the path and the thread count but refers to the picture, so `frames` must
// stay alive until the benchmarks have run.
void registerScalingRows(const std::string& pluginPath, const BenchFrames& frames) {
    const BenchFrame<std::uint8_t>& picture = frames.main().bits8;
    for (int threads : {1, 2, 4, 8}) {
        // The thread count is part of the name, since the four rows would otherwise be called the
        // same.
        const std::string name = rowName("host/mean", 8, false, 5, filterLevel(), picture.content,
                                         "threads=" + std::to_string(threads));
        withExtremes(benchmark::RegisterBenchmark(
                         name.c_str(),
                         [pluginPath, threads, &picture](benchmark::State& state) {
                             // The core, the plugin and the clip are set up before the loop,
                             // outside the measured time.
                             lh::Core core;
                             core.loadPlugin(pluginPath);
                             const lh::Clip source = benchClip(core, picture);
                             lh::Map args;
                             args.setClip("clip", source);
                             const lh::Map result = core.invoke("lisselmark", "Lisselmark", args);
                             // Checked before the clip is fetched, because a failed invoke has
                             // none to give; the row is then reported as skipped with the host's
                             // message.
                             if (result.hasError()) {
                                 state.SkipWithError(result.error()->c_str());
                                 return;
                             }
                             const lh::Clip filtered = result.getClip("clip");
                             // The work grows with the threads, from 24 frames at 1 to 192 at 8,
                             // so each thread has about as much to do in every row. 192 is also
                             // the clip's full length, so a higher thread count needs a larger
                             // kMaxThreads.
                             const int count = kFramesPerThread * threads;
                             double seconds = 0.0;
                             for (auto _ : state) {
                                 // Wall-clock time, because the filtering is spread over worker
                                 // threads and this thread's processor time would miss it.
                                 const auto start = std::chrono::steady_clock::now();
                                 int delivered = 0;
                                 core.forEachFrame(
                                     filtered, 0, count, [&](int, const lh::Frame&) { ++delivered; }, threads);
                                 // Summed over the iterations, which is why both counters bring in
                                 // the iteration count.
                                 seconds +=
                                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                 benchmark::DoNotOptimize(delivered);
                             }
                             // With 2 threads, 48 frames and 10 iterations in 4 s make 120 fps,
                             // and ms_per_frame is 4,000 / 480 = 8.3. That is elapsed time per
                             // delivered frame, not the time one thread spends on a frame.
                             state.counters["fps"] =
                                 static_cast<double>(count) * static_cast<double>(state.iterations()) / seconds;
                             state.counters["ms_per_frame"] =
                                 seconds * 1e3 / (static_cast<double>(count) * state.iterations());
                         }))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace lisselmark::bench
