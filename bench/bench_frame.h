// The frames the benchmarks filter: 1920x1080 4:2:0, the same on every run,
// of one of the contents in frame_content.h.
#ifndef LISSELMARK_BENCH_BENCH_FRAME_H
#define LISSELMARK_BENCH_BENCH_FRAME_H

#include <cstdint>
#include <vector>

#include "estimators/plane_job.h"
#include "frame_content.h"
#include "weights/aligned_table.h"

namespace lisselmark::bench {

inline constexpr int kFrameWidth = 1920;
inline constexpr int kFrameHeight = 1080;

// One plane with rows padded to a 64-byte multiple, as a host lays them out.
template <class Sample>
struct BenchPlane {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // in samples
    std::vector<Sample> samples;

    BenchPlane(int w, int h);
    PlaneView<Sample> view() const { return {samples.data(), stride, width, height}; }
    MutablePlaneView<Sample> mutableView() { return {samples.data(), stride, width, height}; }
    // The top-left w x h of this plane.
    PlaneView<Sample> crop(int w, int h) const { return {samples.data(), stride, w, h}; }
};

template <class Sample>
struct BenchFrame {
    int bits = 8;
    FrameContent content;
    std::vector<BenchPlane<Sample>> planes;  // luma, then the two chroma planes

    std::int64_t sampleCount() const;
};

// The picture of `content` at `bits` per sample (8 for uint8_t, 9 to 16 for
// uint16_t, 32 for float: the 16-bit picture with each sample v / 65535).
// A value v in 8-bit units becomes the word v * peak / 255 rounded, so a deep
// frame uses every step between the 8-bit ones; a photo's noise is added at
// the frame's own depth, its deviation scaled by peak / 255 likewise.
// `pictures` serve the sample and photo contents.
template <class Sample>
BenchFrame<Sample> makeBenchFrame(int bits, const FrameContent& content, const SamplePictures& pictures);

// The bundled clip's pictures at the frame size.
SamplePictures loadBenchPictures();

// An output frame of the same shape.
template <class Sample>
BenchFrame<Sample> makeOutputFrame(const BenchFrame<Sample>& like);

// The largest value the tables of a width are built for; float frames use
// the 16-bit tables.
inline int tablePeakForBits(int bits) { return bits == 32 ? 65535 : (1 << bits) - 1; }

// The tables of one plane with the filter's default weights (Gaussian
// kernels, sdev 1.4, idev 7 scaled by peak / 255, cs 1) at diameter d.
struct BenchTables {
    AlignedTable spatial;
    AlignedTable diff;
    int diameter;
    int peak;
    bool d2;

    BenchTables(int diameter_, int bits, bool d2_);
    PlaneWeights weights() const;
};

// The job of plane p: source and centres from `in`, output to `out`.
template <class Sample>
PlaneJob<Sample> planeJob(const BenchFrame<Sample>& in, BenchFrame<Sample>& out, int p, const BenchTables& t) {
    PlaneJob<Sample> job;
    job.source = in.planes[p].view();
    job.reference = job.source;
    job.destination = out.planes[p].mutableView();
    job.weights = t.weights();
    job.peak = t.peak;
    return job;
}

}  // namespace lisselmark::bench

#endif
