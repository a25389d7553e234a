// The colour spaces carried by the 'C' header field.
#pragma once

#include <string>

namespace lisselmark::y4m {

struct ColourSpace {
    std::string tag = "420jpeg";  // the field's value as written, without the 'C'
    int bitsPerSample = 8;        // 8 to 16
    int subSamplingW = 1;         // log2 of the horizontal chroma subsampling
    int subSamplingH = 1;         // log2 of the vertical chroma subsampling
    int numPlanes = 3;            // 1 for mono

    bool isMono() const { return numPlanes == 1; }
    int bytesPerSample() const { return bitsPerSample > 8 ? 2 : 1; }
    int maxSample() const { return (1 << bitsPerSample) - 1; }
};

// Parses the value of a 'C' field ("420jpeg", "422p10", "mono16", ...).
// Throws Y4mError naming the field for anything unsupported.
ColourSpace parseColourSpace(const std::string& tag);

// A stream without a 'C' field is 8-bit 4:2:0.
ColourSpace defaultColourSpace();

}  // namespace lisselmark::y4m
