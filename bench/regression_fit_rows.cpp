// The regression fit on its own: one call of the literal dense fit and of
// weightedRegressionFit, and the batched fit at each level, on
// windows the walk hands over from the 8-bit luma plane (edges included);
// (the frame at each level is among the walk rows).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "dense_regression_fit.h"
#include "estimators/plane_walk.h"
#include "estimators/fit/regression_estimator.h"
#include "frame_timing.h"
#include "estimators/fit/batched_fit.h"
#include "estimators/fit/fit_kernels.h"
#include "estimators/fit/normal_equations.h"
#include "weighted_regression_fit.h"

namespace lisselmark::bench {

namespace {

// The two buffers and the block of one fit call, by window position.
struct FitCall {
    // Both hold d x d entries in row order. A position the walk does not add keeps value 0 and
    // weight 0, and so counts for nothing in a weighted fit.
    std::vector<double> values, weights;
    WindowGeometry geometry;
};

// Takes the place of a real estimator in walkPlane and stores what it is handed instead of fitting
// it. beginPlane has to come first, since beginSample sizes the buffers by the diameter; the add
// calls of one sample then fill them, and finish stores the result.
class RecordingEstimator {
public:
    // Keeps a reference, so the vector must outlive the recorder; recordCalls declares it first
    // for that reason.
    explicit RecordingEstimator(std::vector<FitCall>& calls) : calls_(calls) {}
    void beginPlane(const PlaneWeights& weights, int) { diameter_ = weights.diameter; }
    void beginSample(const WindowGeometry& geometry, int) {
        const std::size_t count = static_cast<std::size_t>(diameter_) * static_cast<std::size_t>(diameter_);
        // New zeroed buffers for each sample: without them a window cut by an edge would still
        // show its neighbour's values in the positions it lacks.
        current_ = FitCall{std::vector<double>(count, 0.0), std::vector<double>(count, 0.0), geometry};
    }
    void add(int i, int j, int n, double w) {
        // Row i, column j of the window: with diameter 5, i = 1 and j = 2 give 1 * 5 + 2 = 7.
        const std::size_t at =
            static_cast<std::size_t>(i) * static_cast<std::size_t>(diameter_) + static_cast<std::size_t>(j);
        current_.values[at] = n;
        current_.weights[at] = w;
    }
    // Leaves the int& untouched and returns false, so the recorder supplies no filtered value of
    // its own.
    bool finish(double, int&) {
        calls_.push_back(current_);
        return false;
    }

private:
    std::vector<FitCall>& calls_;
    int diameter_ = 0;
    FitCall current_;
};

// 256 x 24 = 6,144 samples; with one fit per sample that makes 24 full batches of 256.
constexpr int kBandWidth = 256;
constexpr int kBandHeight = 24;
constexpr int kBatch = 256;  // as the estimator batches its fits

// Every fit of the top-left 256 x 24 of the luma plane, in walk order.
std::vector<FitCall> recordCalls(const BenchFrame<std::uint8_t>& frame, const BenchTables& tables) {
    // The job needs a destination to be complete, but this frame is dropped on return; the
    // recorded calls are the result.
    BenchFrame<std::uint8_t> out = makeOutputFrame(frame);
    PlaneJob<std::uint8_t> job = planeJob(frame, out, 0, tables);
    job.source = frame.planes[0].crop(kBandWidth, kBandHeight);
    job.reference = job.source;
    job.destination.width = kBandWidth;
    job.destination.height = kBandHeight;
    std::vector<FitCall> calls;
    RecordingEstimator recorder(calls);
    walkPlane<std::uint8_t, false>(job, recorder);
    return calls;
}

// Runs body() once per iteration and reports the time per fit.
template <class Body>
void timeFits(benchmark::State& state, int fitsPerIteration, Body&& body) {
    // The clock is read once before and once after the loop, because a single fit is too short to
    // be timed by itself. 1,000 iterations of 256 fits in 0.0256 s give 100 ns per fit.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_fit"] =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(fitsPerIteration));
}

// `fit` can be any callable taking these nine arguments, which lets the literal fit and
// weightedRegressionFit run through the same code on the same windows. It is copied into the
// closure, while `frame` is held by reference and must outlive the run.
template <class Fit>
void registerCallRow(const std::string& name, const BenchFrame<std::uint8_t>& frame, int d, Fit fit) {
    benchmark::RegisterBenchmark(name.c_str(), [&frame, d, fit](benchmark::State& state) {
        const BenchTables tables(d, frame.bits, false);
        // Recorded before timing starts, so the walk's own cost stays out of the figure.
        const std::vector<FitCall> calls = recordCalls(frame, tables);
        std::size_t next = 0;
        timeFits(state, 1, [&] {
            const FitCall& c = calls[next];
            const WindowGeometry& g = c.geometry;
            benchmark::DoNotOptimize(fit(c.values.data(), c.weights.data(), g.validCols, g.validRows, g.firstCol,
                                         g.firstRow, d / 2, d, tables.peak));
            // Goes back to the first window after the last, so the iterations cycle through edge
            // and inner windows alike. It relies on at least one recorded call.
            next = next + 1 == calls.size() ? 0 : next + 1;
        });
    });
}

// The fits alone, kBatch at a time, on normal equations formed beforehand
// from the buffers.
void registerBatchRow(const std::string& name, const BenchFrame<std::uint8_t>& frame, int d, IsaLevel level) {
    withExtremes(benchmark::RegisterBenchmark(name.c_str(), [&frame, d, level](benchmark::State& state) {
        const FitKernels& kernels = fitKernelsFor(level);
        const BenchTables tables(d, frame.bits, false);
        const std::vector<FitCall> calls = recordCalls(frame, tables);
        // Integer division drops an incomplete last batch, as fitBatch is always given kBatch
        // requests here. At least kBatch recorded calls are needed.
        const int batches = static_cast<int>(calls.size()) / kBatch;
        std::vector<FitRequest> requests;
        for (std::size_t n = 0; n < static_cast<std::size_t>(batches) * kBatch; ++n) {
            const FitCall& c = calls[n];
            const WindowGeometry& g = c.geometry;
            // The centre is given relative to the first valid row and column: with d = 5 and
            // firstRow = 2 it is 2 - 2 = 0. Mind the order: the row comes before the column here,
            // while formNormalEquations takes columns first.
            requests.push_back(FitRequest{formNormalEquations(c.values.data(), c.weights.data(), g.validCols,
                                                              g.validRows, g.firstCol, g.firstRow, d),
                                          static_cast<double>(d / 2 - g.firstRow),
                                          static_cast<double>(d / 2 - g.firstCol)});
        }
        std::vector<int32_t> results(kBatch);
        int next = 0;
        timeFits(state, kBatch, [&] {
            // Batches lie one after another in `requests`, so batch 3 starts at entry 768. The
            // results overwrite those of the batch before.
            fitBatch(kernels, &requests[static_cast<std::size_t>(next) * kBatch], kBatch, tables.peak, results.data());
            benchmark::DoNotOptimize(results.data());
            next = next + 1 == batches ? 0 : next + 1;
        });
    }));
}

}  // namespace

// The call rows compare the two single fits without a level; the batch rows vary the level. "call"
// and "batch" keep the two kinds of regression row apart by name.
void registerRegressionFitRows(const BenchFrames& frames) {
    const BenchFrame<std::uint8_t>& frame = frames.main().bits8;
    const FrameContent& content = frame.content;
    for (int d : {5, 9}) {
        registerCallRow(rowName("reference/densefit", frame.bits, false, d, IsaLevel::Scalar, content, "call"), frame,
                        d, reference::denseRegressionFit);
        registerCallRow(rowName("regression", frame.bits, false, d, IsaLevel::Scalar, content, "call"), frame, d,
                        weightedRegressionFit);
        for (IsaLevel level : benchLevels())
            registerBatchRow(rowName("regression", frame.bits, false, d, level, content, "batch"), frame, d, level);
    }
}

}  // namespace lisselmark::bench
