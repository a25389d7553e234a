// Streaming YUV4MPEG2 writer: the header at construction, then one frame at a time.
#pragma once

#include "y4m/frame.h"
#include "y4m/stream_header.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace lisselmark::y4m {

// One plane in memory: its first row and the distance in bytes between rows.
// Width and height come from the stream header.
struct PlaneRows {
    const std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;
};

class Writer {
public:
    // Writes the header line; throws Y4mError when the output fails.
    Writer(std::ostream& out, StreamHeader header);

    const StreamHeader& header() const { return header_; }

    // Writes a whole frame and flushes, so that the output always ends after a
    // whole frame. `planes` holds one entry per plane of the header's colour
    // space, samples in native byte order. Throws Y4mError when the output fails.
    void writeFrame(const std::string& params, const PlaneRows* planes);
    void writeFrame(const Frame& frame);

    long long framesWritten() const { return framesWritten_; }

private:
    // Whether the planes' rows follow one another as the stream holds them,
    // so that each plane goes out from where it is, in one piece.
    bool writesInPlace(const PlaneRows* planes) const;
    // The frame's bytes as the stream holds them, put together in frameBuffer_.
    void formatFrame(const std::string& line, const PlaneRows* planes);
    void check(const std::string& what);

    std::ostream& out_;
    StreamHeader header_;
    std::vector<std::uint8_t> frameBuffer_;  // one frame as written, reused
    long long framesWritten_ = 0;
};

}  // namespace lisselmark::y4m
