// The stream header line of a YUV4MPEG2 file and the frame geometry it implies.
#pragma once

#include "y4m/colour_space.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lisselmark::y4m {

// Hostile headers must not make the reader allocate without bound: each side
// is capped, and so is the picture area (16384 x 16384).
constexpr int kMaxDimension = 65536;
constexpr long long kMaxPixels = 1LL << 28;

// The longest header or frame line accepted, '\n' included.
constexpr std::size_t kMaxLineLength = 65536;

struct StreamHeader {
    int width = 0;
    int height = 0;
    ColourSpace colourSpace = defaultColourSpace();
    // Every field after the magic, verbatim and in order ("W64", "F25:1",
    // "XCOLORRANGE=FULL"), so the output can repeat them unchanged.
    std::vector<std::string> fields;

    int numPlanes() const { return colourSpace.numPlanes; }
    int bytesPerSample() const { return colourSpace.bytesPerSample(); }
    // Chroma planes are rounded up, as the format lays them out.
    int planeWidth(int plane) const;
    int planeHeight(int plane) const;
    std::size_t planeBytes(int plane) const;
    std::size_t planeOffset(int plane) const;
    std::size_t frameBytes() const;
};

// Throws Y4mError unless `start` is, or begins with, the magic "YUV4MPEG2"
// and a space. Shorter text passes when it is a prefix of the magic.
void checkMagic(const std::string& start);

// Parses a header line without its '\n'. Throws Y4mError naming the field.
StreamHeader parseStreamHeader(const std::string& line);

// The header with its length field (XLENGTH=N, as some writers add) saying
// `frames`, or without one when that is not known. A header without the
// field stays without it.
StreamHeader withLength(StreamHeader header, std::optional<long long> frames);

// The header line for `header`, '\n' included.
std::string formatStreamHeader(const StreamHeader& header);

}  // namespace lisselmark::y4m
