/*
 * Turns a clip into two pictures of the requested size, one from its first frame and one from the
 * mean of all frames. loadSamplePictures reads the whole clip into memory, widens the samples to
 * double and passes both sets of planes to scalePicture, which crops them and resamples each plane
 * across and then down. Values stay unrounded and unclamped, and the cubic's negative lobes can
 * push them slightly outside 0 to 255, so whoever quantises them has to clamp.
 */
#include "frame_content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lisselmark::bench {

// These strings are more than labels: d2Forms compares them to find the main content, and the
// quick filter in main.cpp matches "photo-sigma5".
std::string FrameContent::name() const {
    switch (kind) {
        case Kind::Sample: return "sample";
        case Kind::Photo: return "photo-sigma" + std::to_string(noiseSigma);
        case Kind::Synthetic: return "synthetic";
    }
    return {};
}

namespace {

struct Plane8 {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;
};

// The frames of an 8-bit 4:2:0 YUV4MPEG2 clip, each as its three planes.
std::vector<std::vector<Plane8>> readClip(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string header;
    if (!in || !std::getline(in, header) || header.compare(0, 10, "YUV4MPEG2 ") != 0)
        throw std::runtime_error("cannot read the sample clip " + path);
    int width = 0, height = 0;
    std::istringstream fields(header.substr(10));
    std::string field;
    // Extraction skips blanks, so a field is never empty and field[0] exists. Other tags are
    // ignored, and a header without a C tag is taken as 4:2:0.
    while (fields >> field) {
        if (field[0] == 'W') width = std::stoi(field.substr(1));
        if (field[0] == 'H') height = std::stoi(field.substr(1));
        if (field[0] == 'C' && field != "C420" && field != "C420jpeg" && field != "C420paldv" && field != "C420mpeg2")
            throw std::runtime_error("the sample clip " + path + " is not 8-bit 4:2:0");
    }
    // Odd sizes are refused because the chroma planes are taken as exactly half the luma size.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0)
        throw std::runtime_error("the sample clip " + path + " has no usable size");
    std::vector<std::vector<Plane8>> frames;
    std::string frameLine;
    // Reading the line leaves the stream at the first luma byte; the three planes then end where
    // the next FRAME line starts. Comparing just the prefix lets that line carry parameters.
    while (std::getline(in, frameLine)) {
        if (frameLine.compare(0, 5, "FRAME") != 0) throw std::runtime_error("the sample clip " + path + " is damaged");
        std::vector<Plane8> planes;
        for (int p = 0; p < 3; ++p) {
            Plane8 plane;
            plane.width = p == 0 ? width : width / 2;
            plane.height = p == 0 ? height : height / 2;
            plane.samples.resize(static_cast<std::size_t>(plane.width) * plane.height);
            in.read(reinterpret_cast<char*>(plane.samples.data()), static_cast<std::streamsize>(plane.samples.size()));
            if (!in) throw std::runtime_error("the sample clip " + path + " ends inside a frame");
            planes.push_back(std::move(plane));
        }
        frames.push_back(std::move(planes));
    }
    // Callers index frames[0] without checking, relying on this.
    if (frames.empty()) throw std::runtime_error("the sample clip " + path + " has no frames");
    return frames;
}

// Keys' cubic convolution kernel (a = -0.5).
double cubicWeight(double t) {
    // The weight is 1 at distance 0 and 0 at every other whole distance, so a position on a sample
    // returns it unchanged. Halfway between two samples the four weights are -0.0625, 0.5625,
    // 0.5625 and -0.0625, which sum to 1.
    t = std::fabs(t);
    if (t < 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

// The window [first, first + count) of `line` (`stride` apart) resampled to
// `outCount` values by cubic interpolation, sample centres aligned, edges
// repeated.
void resampleLine(const double* line, std::ptrdiff_t stride, int first, int count, int outCount, double* out,
                  std::ptrdiff_t outStride) {
    const double step = static_cast<double>(count) / outCount;
    for (int i = 0; i < outCount; ++i) {
        // Stretching 4 samples to 8 gives a step of 0.5 and puts output 0 at -0.25. Floor makes
        // the base -1 there; truncation would give 0 and shift the four taps off the position.
        const double at = (i + 0.5) * step - 0.5;
        const int base = static_cast<int>(std::floor(at));
        double sum = 0.0;
        for (int k = base - 1; k <= base + 2; ++k) {
            // The clamp is to the window, not the whole line, so samples outside the crop never
            // leak in. The weight still uses the unclamped k, which keeps the sum of weights at 1.
            const int index = first + std::clamp(k, 0, count - 1);
            sum += cubicWeight(at - k) * line[index * stride];
        }
        out[i * outStride] = sum;
    }
}

// The centre of `plane` with the aspect ratio of outW x outH, scaled to it.
// `cropW` x `cropH` starting at (left, top) is the part kept.
std::vector<double> scalePlane(const std::vector<double>& plane, int width, int left, int top, int cropW, int cropH,
                               int outW, int outH) {
    // The first pass covers just the kept rows, so the second starts at row 0 and walks each
    // column with a stride of outW.
    std::vector<double> across(static_cast<std::size_t>(outW) * cropH);
    for (int y = 0; y < cropH; ++y)
        resampleLine(plane.data() + static_cast<std::ptrdiff_t>(top + y) * width, 1, left, cropW, outW,
                     across.data() + static_cast<std::ptrdiff_t>(y) * outW, 1);
    std::vector<double> out(static_cast<std::size_t>(outW) * outH);
    for (int x = 0; x < outW; ++x) resampleLine(across.data() + x, outW, 0, cropH, outH, out.data() + x, outW);
    return out;
}

SourcePicture scalePicture(const std::vector<std::vector<double>>& planes, int srcW, int srcH, int width,
                           int height) {
    // Crop the source to the frame's aspect ratio (in whole chroma samples),
    // centred, so that the picture is scaled alike in both directions.
    int cropW = srcW, cropH = srcH;
    // Cross-multiplied in 64 bits to compare the ratios exactly. A 352 x 288 source for 1920 x
    // 1080 isn't too wide, so its height is cut to 352 * 1080 / 1920 = 198.
    if (static_cast<long long>(srcW) * height > static_cast<long long>(srcH) * width)
        cropW = static_cast<int>(static_cast<long long>(srcH) * width / height) / 2 * 2;
    else
        cropH = static_cast<int>(static_cast<long long>(srcW) * height / width) / 2 * 2;
    // Offsets are forced even so that halving them for chroma stays exact: 90 spare rows give a
    // top of 44, which is 22 in chroma.
    const int left = (srcW - cropW) / 4 * 2;
    const int top = (srcH - cropH) / 4 * 2;
    SourcePicture picture;
    picture.width = width;
    picture.height = height;
    for (int p = 0; p < 3; ++p) {
        const int shift = p == 0 ? 0 : 1;
        picture.planes.push_back(scalePlane(planes[static_cast<std::size_t>(p)], srcW >> shift, left >> shift,
                                            top >> shift, cropW >> shift, cropH >> shift, width >> shift,
                                            height >> shift));
    }
    return picture;
}

}  // namespace

SamplePictures loadSamplePictures(const std::string& clipPath, int width, int height) {
    const std::vector<std::vector<Plane8>> frames = readClip(clipPath);
    const int srcW = frames[0][0].width;
    const int srcH = frames[0][0].height;
    std::vector<std::vector<double>> first(3), mean(3);
    for (int p = 0; p < 3; ++p) {
        const std::vector<std::uint8_t>& firstSamples = frames[0][static_cast<std::size_t>(p)].samples;
        first[p].assign(firstSamples.begin(), firstSamples.end());
        mean[p].assign(firstSamples.size(), 0.0);
        // All frames share the header's size, so one index fits them all. Scaling is linear, so
        // averaging first gives the same picture as averaging scaled frames, up to rounding, with
        // one scaling instead of many.
        for (const std::vector<Plane8>& frame : frames) {
            const std::vector<std::uint8_t>& samples = frame[static_cast<std::size_t>(p)].samples;
            for (std::size_t i = 0; i < samples.size(); ++i) mean[p][i] += samples[i];
        }
        for (double& value : mean[p]) value /= static_cast<double>(frames.size());
    }
    return {scalePicture(first, srcW, srcH, width, height), scalePicture(mean, srcW, srcH, width, height)};
}

}  // namespace lisselmark::bench
