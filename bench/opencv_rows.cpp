// The weighted mean against OpenCV's bilateralFilter on the same 8-bit luma
// plane of each real frame at d = 5 and 9, the mean at each vector level the
// machine runs, both on one thread and timed back to back in one run. Built only
// where OpenCV's core and imgproc libraries are found; nothing else depends
// on them.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>

#include "bench_rows.h"
#include "estimators/mean/mean_plane.h"
#include "frame_timing.h"

namespace lisselmark::bench {

namespace {

// The bench tables' default weights: both kernels are Gaussians.
constexpr double kSpatialDeviation = 1.4;
constexpr double kIntensityDeviation = 7.0;

void againstOpenCv(benchmark::State& state, const BenchFrame<std::uint8_t>& frame, int diameter, IsaLevel level) {
    const BenchTables tables(diameter, frame.bits, false);
    BenchFrame<std::uint8_t> out = makeOutputFrame(frame);
    const PlaneJob<std::uint8_t> job = planeJob(frame, out, 0, tables);
    const MeanKernels& kernels = meanKernelsFor(level);

    const BenchPlane<std::uint8_t>& luma = frame.planes[0];
    const cv::Mat source(luma.height, luma.width, CV_8UC1, const_cast<std::uint8_t*>(luma.samples.data()),
                         static_cast<std::size_t>(luma.stride));
    cv::Mat destination(luma.height, luma.width, CV_8UC1);
    cv::setNumThreads(1);

    constexpr int kRounds = 5;
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state) {
        ours = bestSeconds(kRounds, [&] { filterPlaneMean<std::uint8_t, false>(job, kernels); });
        theirs = bestSeconds(kRounds, [&] {
            cv::bilateralFilter(source, destination, diameter, kIntensityDeviation, kSpatialDeviation);
        });
    }
    benchmark::DoNotOptimize(out.planes[0].samples.data());
    benchmark::DoNotOptimize(destination.data);
    const double samples = static_cast<double>(luma.width) * luma.height;
    state.counters["mean_ns_per_sample"] = ours * 1e9 / samples;
    state.counters["opencv_ns_per_sample"] = theirs * 1e9 / samples;
    state.counters["mean_x_opencv"] = ours / theirs;
}

}  // namespace

void registerOpenCvRows(const BenchFrames& frames) {
    for (const ContentFrames& content : frames.real) {
        for (int d : {5, 9}) {
            // OpenCV picks its own level whatever the mean's is.
            for (IsaLevel level : benchLevels()) {
                const BenchFrame<std::uint8_t>& frame = content.bits8;
                const std::string name = rowName("opencv", 8, false, d, level, frame.content, "luma");
                benchmark::RegisterBenchmark(
                    name.c_str(), [&frame, d, level](benchmark::State& state) { againstOpenCv(state, frame, d, level); })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
            }
        }
    }
}

}  // namespace lisselmark::bench
