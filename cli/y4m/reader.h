// Streaming YUV4MPEG2 reader: the header at construction, then one frame at a time.
#pragma once

#include "y4m/frame.h"
#include "y4m/stream_header.h"

#include <istream>
#include <optional>

namespace lisselmark::y4m {

class Reader {
public:
    // Reads and checks the stream header; throws Y4mError.
    explicit Reader(std::istream& in);

    const StreamHeader& header() const { return header_; }

    // Reads the next frame into `frame`, reusing its buffer. Returns false at
    // a clean end of the stream, after the last whole frame. Throws Y4mError
    // naming the frame (counted from 0) for a bad marker, a truncated frame,
    // or a sample above the bit depth's maximum.
    bool readFrame(Frame& frame);

    // Frames read so far: the number of the next frame.
    long long framesRead() const { return framesRead_; }

    struct FrameCount {
        long long wholeFrames = 0;  // frames from here up to the end or the first broken one
        bool cleanEnd = true;       // false when a malformed or cut-short frame follows them
    };

    // Counts the frames from here to the end when the input can seek; the
    // position is left unchanged. Nothing is checked beyond the frame markers
    // and sizes: readFrame still reports what it finds.
    std::optional<FrameCount> countRemainingFrames();

private:
    std::istream& in_;
    StreamHeader header_;
    long long framesRead_ = 0;
};

}  // namespace lisselmark::y4m
