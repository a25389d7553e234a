// One run of the tool: read the clip, filter every frame, write the result.
#pragma once

#include "lisselmark/host/host.h"
#include "options.h"
#include "progress_line.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace lisselmark::cli {

struct DenoiseStreams {
    std::istream& input;
    std::string inputLabel;          // names the stream in messages
    std::istream* ppclip = nullptr;  // null without --ppclip
    std::string ppclipLabel;
    // Opens the output when the first byte is due, so that a run the filter
    // refuses leaves no file behind.
    std::function<std::ostream&()> openOutput;
};

// Frames held ahead of the filter when the stream's length cannot be known
// in advance (a pipe): about 256 MiB, but enough to keep every thread busy
// (two frames each), and at most 512.
int defaultChunkFrames(std::size_t frameBytes, int threads);

// Filters the input through lisselmark.Lisselmark on `core` (which has the
// plugin loaded) and writes every frame in order. When the input or the
// --ppclip stream cannot seek, the clip is filtered in chunks of
// `chunkFrames` frames (0: defaultChunkFrames). Returns the frames written.
//
// Throws y4m::Y4mError for a broken or unsupported stream (after writing the
// frames before it), FilterError with the filter's message, OutputError, and
// host::HostError.
long long denoise(host::Core& core, const Options& options, const DenoiseStreams& streams, ProgressLine& progress,
                  int chunkFrames = 0);

}  // namespace lisselmark::cli
