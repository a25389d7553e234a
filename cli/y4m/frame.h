// One frame of a YUV4MPEG2 stream, held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lisselmark::y4m {

struct Frame {
    // Whatever followed "FRAME" on the frame's line (empty, or starting with
    // a space), repeated unchanged on output.
    std::string params;
    // The planes back to back, rows packed without padding, samples in native
    // byte order; the layout is the stream header's.
    std::vector<std::uint8_t> data;
};

}  // namespace lisselmark::y4m
