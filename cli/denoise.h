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

// Filters the input through lisselmark.Lisselmark on `core` (which has the
// plugin loaded) and writes every frame in order, reading both streams as
// the frames are filtered, whether they can seek or not. Returns the frames
// written.
//
// Throws y4m::Y4mError for a broken or unsupported stream, input or ppclip
// (after writing the frames before it), FilterError with the filter's
// message (a ppclip of another length among them), OutputError,
// std::bad_alloc, and host::HostError.
long long denoise(host::Core& core, const Options& options, const DenoiseStreams& streams, ProgressLine& progress);

}  // namespace lisselmark::cli
