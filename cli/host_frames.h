// Moving pictures between YUV4MPEG2 frames and the built-in host's frames.
#pragma once

#include "lisselmark/host/host.h"
#include "y4m/frame.h"
#include "y4m/stream_header.h"
#include "y4m/writer.h"

#include <array>

namespace lisselmark::cli {

// The host's format object for a stream's colour space.
const host::Format& hostFormat(host::Core& core, const y4m::ColourSpace& colourSpace);

// What a clip of the stream declares, with `numFrames` frames.
host::VideoInfo clipInfo(host::Core& core, const y4m::StreamHeader& header, int numFrames);

// A new host frame holding the picture of `frame`.
host::Frame toHostFrame(host::Core& core, const host::Format& format, const y4m::StreamHeader& header,
                        const y4m::Frame& frame);

// The planes of a host frame as the writer takes them.
std::array<y4m::PlaneRows, 3> planeRows(const host::Frame& frame);

}  // namespace lisselmark::cli
