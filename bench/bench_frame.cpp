/*
 * Builds the frames the rows filter and the weight tables used with them. makeBenchFrame takes one
 * of two paths per plane: formulas evaluated sample by sample for the synthetic content, or
 * pictures already scaled and held as doubles in 8-bit units for the others. Both paths add noise
 * where wanted, clamp, round to an integer word at the frame's depth and store it through
 * storeWord. Noise is drawn in row order from one generator per plane, so changing the loop order
 * or the draws per sample changes the picture. The templates are defined here, so they serve just
 * the sample types instantiated at the end.
 */
#include "bench_frame.h"

#include <cmath>
#include <random>
#include <type_traits>

#include "weights/weight_tables.h"

namespace lisselmark::bench {

namespace {

constexpr double kPi = 3.141592653589793;

// Normal noise from the fully specified mt19937 (Box-Muller), so the picture
// does not depend on the standard library's distributions.
class Noise {
public:
    explicit Noise(unsigned seed) : rng_(seed) {}
    double next() {
        // The added half keeps u1 strictly between 0 and 1, so the logarithm stays finite: the
        // smallest u1, 0.5 / 2^32, limits a deviate to about 6.8. The two draws are separate
        // statements because their order has to be fixed.
        const double u1 = (static_cast<double>(rng_()) + 0.5) / 4294967296.0;
        const double u2 = (static_cast<double>(rng_()) + 0.5) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }

private:
    std::mt19937 rng_;
};

// Brightness at (u, v) in 0..1 picture coordinates, x and y in luma samples.
double luma(double u, double v, double x, double y) {
    double value = 0.2 + 0.45 * u * (1.0 - 0.5 * v) + 0.1 * std::sin(2.0 * kPi * (1.3 * u + 0.7 * v));
    // Objects with hard edges.
    if ((u - 0.3) * (u - 0.3) + (v - 0.45) * (v - 0.45) * 0.32 < 0.012) value += 0.25;
    if (u > 0.55 && u < 0.85 && v > 0.15 && v < 0.55) value -= 0.18;
    // Assigns instead of adding, so this bar hides the shading beneath it; the grain below still
    // goes on top. The result isn't clamped here, the caller does that after adding noise.
    if (u > 0.1 && u < 0.45 && v > 0.75 && v < 0.9) value = 0.85 - 0.2 * u;
    // Fine texture in one corner, a faint grain elsewhere.
    if (u > 0.6 && v > 0.6)
        value += 0.08 * std::sin(0.9 * x) * std::sin(1.1 * y);
    else
        value += 0.02 * std::sin(0.25 * x + 3.0 * std::sin(0.01 * y));
    return value;
}

double chroma(double u, double v, int plane) {
    // The phase sits inside the factor 2 pi and so counts whole turns: 1.7 shifts the second
    // chroma wave by 0.7 of a cycle.
    const double phase = plane == 1 ? 0.0 : 1.7;
    double value = 0.5 + 0.12 * std::sin(2.0 * kPi * (0.8 * u + phase)) * std::cos(2.0 * kPi * 0.6 * v);
    // The same ellipse as in luma, so colour and brightness change at one edge. Its half axes are
    // about 0.11 of the width and 0.19 of the height, some 210 luma samples each way.
    if ((u - 0.3) * (u - 0.3) + (v - 0.45) * (v - 0.45) * 0.32 < 0.012) value += plane == 1 ? 0.1 : -0.08;
    return value;
}

template <class Sample>
void storeWord(BenchPlane<Sample>& plane, int x, int y, long word) {
    Sample& at = plane.samples[static_cast<std::size_t>(y) * plane.stride + x];
    // A float frame holds 16-bit words divided by 65535, so the word must come from a peak of
    // 65535. The integer cast doesn't clamp; callers pass words in 0..peak.
    if constexpr (std::is_floating_point_v<Sample>)
        at = static_cast<float>(word) / 65535.0f;
    else
        at = static_cast<Sample>(word);
}

template <class Sample>
BenchPlane<Sample> makeSyntheticPlane(int w, int h, int plane, int bits, unsigned seed) {
    BenchPlane<Sample> out(w, h);
    const int peak = tablePeakForBits(bits);
    const int scale = plane == 0 ? 1 : 2;  // chroma is subsampled 2 x 2
    const double sigma = plane == 0 ? 3.0 / 255.0 : 2.0 / 255.0;
    Noise noise(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Chroma positions are mapped back to luma samples, so all planes share one u, v:
            // chroma column 480 is luma column 960, u = 0.5.
            const double lx = static_cast<double>(x * scale);
            const double ly = static_cast<double>(y * scale);
            const double u = lx / kFrameWidth;
            const double v = ly / kFrameHeight;
            double value = plane == 0 ? luma(u, v, lx, ly) : chroma(u, v, plane);
            value += sigma * noise.next();
            // Clamped before scaling, so the rounded word can't pass the peak. At 8 bits 0.5
            // becomes 127.5 and rounds to 128.
            value = std::fmin(std::fmax(value, 0.0), 1.0);
            storeWord(out, x, y, std::lround(value * peak));
        }
    }
    return out;
}

// `values` (8-bit units) at the frame's depth, with Gaussian noise of
// `sigma` 8-bit steps added at that depth.
template <class Sample>
BenchPlane<Sample> quantisePlane(const std::vector<double>& values, int w, int h, int bits, double sigma,
                                 unsigned seed) {
    BenchPlane<Sample> out(w, h);
    const double peak = tablePeakForBits(bits);
    const double scale = peak / 255.0;
    Noise noise(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The source rows are packed at w, unlike the padded output rows. At 10 bits the scale
            // is 1023 / 255, so 100 becomes 401.18 and is stored as 401.
            double value = values[static_cast<std::size_t>(y) * w + x] * scale;
            if (sigma > 0.0) value += sigma * scale * noise.next();
            storeWord(out, x, y, std::lround(std::fmin(std::fmax(value, 0.0), peak)));
        }
    }
    return out;
}

}  // namespace

// The stride is rounded up to 64 samples, which is a multiple of 64 bytes for every sample type;
// widths 1920 and 960 need no padding. The samples are sized from stride, so stride must stay
// declared before them.
template <class Sample>
BenchPlane<Sample>::BenchPlane(int w, int h)
    : width(w), height(h), stride((w + 63) / 64 * 64), samples(static_cast<std::size_t>(stride) * h) {}

// Counts visible samples, not padding: 1920 x 1080 plus twice 960 x 540 gives 3110400.
template <class Sample>
std::int64_t BenchFrame<Sample>::sampleCount() const {
    std::int64_t count = 0;
    for (const BenchPlane<Sample>& p : planes) count += static_cast<std::int64_t>(p.width) * p.height;
    return count;
}

template <class Sample>
BenchFrame<Sample> makeBenchFrame(int bits, const FrameContent& content, const SamplePictures& pictures) {
    BenchFrame<Sample> frame;
    frame.bits = bits;
    frame.content = content;
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? kFrameWidth : kFrameWidth / 2;
        const int h = p == 0 ? kFrameHeight : kFrameHeight / 2;
        // The seed depends on the plane alone, so the planes get different noise while every depth
        // and content repeats the same sequence.
        const unsigned seed = 11u + static_cast<unsigned>(p);
        switch (content.kind) {
            // Doesn't touch `pictures`, which may therefore be empty for this kind.
            case FrameContent::Kind::Synthetic:
                frame.planes.push_back(makeSyntheticPlane<Sample>(w, h, p, bits, seed));
                break;
            case FrameContent::Kind::Sample:
                frame.planes.push_back(quantisePlane<Sample>(pictures.firstFrame.planes[p], w, h, bits, 0.0, seed));
                break;
            case FrameContent::Kind::Photo:
                frame.planes.push_back(
                    quantisePlane<Sample>(pictures.meanOfFrames.planes[p], w, h, bits, content.noiseSigma, seed));
                break;
        }
    }
    return frame;
}

SamplePictures loadBenchPictures() {
    return loadSamplePictures(LISSELMARK_BENCH_SAMPLE_CLIP, kFrameWidth, kFrameHeight);
}

template <class Sample>
BenchFrame<Sample> makeOutputFrame(const BenchFrame<Sample>& like) {
    BenchFrame<Sample> frame;
    frame.bits = like.bits;
    frame.content = like.content;
    for (const BenchPlane<Sample>& p : like.planes) frame.planes.emplace_back(p.width, p.height);
    return frame;
}

// The tables are declared before the scalars and so are built first; their initialisers must use
// the parameters, not the members peak and d2. The deviation 7 becomes 7 * 257 = 1799 at 16 bits.
BenchTables::BenchTables(int diameter_, int bits, bool d2_)
    : spatial(buildSpatialTable(2, diameter_, 1.4, 1.0)),
      diff(buildDiffTable(2, tablePeakForBits(bits), d2_, 7.0 * tablePeakForBits(bits) / 255.0)), diameter(diameter_),
      peak(tablePeakForBits(bits)), d2(d2_) {}

// The centre comes from the same peak and d2 the difference table was built with; altering either
// member afterwards would put the two out of step.
PlaneWeights BenchTables::weights() const {
    return PlaneWeights({spatial.get(), diameter}, {diff.get(), diffTableCentre(peak, d2)});
}

// A further sample type needs its own plane, frame and function instantiations here, or its users
// fail to link.
template struct BenchPlane<std::uint8_t>;
template struct BenchPlane<std::uint16_t>;
template struct BenchFrame<std::uint8_t>;
template struct BenchFrame<std::uint16_t>;
template struct BenchPlane<float>;
template struct BenchFrame<float>;
template BenchFrame<float> makeBenchFrame<float>(int, const FrameContent&, const SamplePictures&);
template BenchFrame<float> makeOutputFrame<float>(const BenchFrame<float>&);
template BenchFrame<std::uint8_t> makeBenchFrame<std::uint8_t>(int, const FrameContent&, const SamplePictures&);
template BenchFrame<std::uint16_t> makeBenchFrame<std::uint16_t>(int, const FrameContent&, const SamplePictures&);
template BenchFrame<std::uint8_t> makeOutputFrame<std::uint8_t>(const BenchFrame<std::uint8_t>&);
template BenchFrame<std::uint16_t> makeOutputFrame<std::uint16_t>(const BenchFrame<std::uint16_t>&);

}  // namespace lisselmark::bench
