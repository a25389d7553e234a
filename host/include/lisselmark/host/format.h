// Sample formats and clip descriptions of the built-in host.
#ifndef LISSELMARK_HOST_FORMAT_H
#define LISSELMARK_HOST_FORMAT_H

#include <cstdint>
#include <string>

namespace lisselmark::host {

enum class ColorFamily { Gray, RGB, YUV };
enum class SampleType { Integer, Float };

// One sample format. A core holds exactly one object per distinct format, so
// two formats are equal exactly when their addresses are.
struct Format {
    int id = 0;
    ColorFamily colorFamily = ColorFamily::Gray;
    SampleType sampleType = SampleType::Integer;
    int bitsPerSample = 0;
    int bytesPerSample = 0;
    int subSamplingW = 0;  // log2 of the horizontal chroma subsampling
    int subSamplingH = 0;  // log2 of the vertical chroma subsampling
    int numPlanes = 0;
    std::string name;
};

// What a clip declares about its frames. A null format means the format
// varies from frame to frame; a zero width and height mean the size varies.
struct VideoInfo {
    const Format *format = nullptr;
    int64_t fpsNum = 25;
    int64_t fpsDen = 1;
    int width = 0;
    int height = 0;
    int numFrames = 0;
    int flags = 0;
};

}  // namespace lisselmark::host

#endif
