// Serves the frames of a YUV4MPEG2 stream to the host by number, reading the
// stream once, in order, and keeping only the frames still needed.
#pragma once

#include "lisselmark/host/host.h"
#include "y4m/reader.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lisselmark::cli {

class FrameFeed {
public:
    // `label` names the stream in error messages ("input 'a.y4m'").
    FrameFeed(y4m::Reader& reader, host::Core& core, std::string label);

    const y4m::StreamHeader& header() const { return reader_.header(); }

    // Reads ahead until frames up to `end` (exclusive) are held or the stream
    // stops; returns the number of the first frame it does not have. A broken
    // stream stops it too: streamError() then tells why.
    long long readAhead(long long end);

    // Frame n as a host frame; reads on as far as needed. Throws Y4mError when
    // the stream is broken before it, or ends, and for frames already dropped.
    host::Frame frame(long long n);
    // The text after "FRAME" on frame n's line; same rules as frame().
    std::string params(long long n);

    // Drops the frames before n: they are not asked for again.
    void dropBefore(long long n);

    // The first stream error met, if any, with the stream's label, and the
    // number of the frame it concerns.
    std::optional<std::string> streamError() const;
    std::optional<long long> streamErrorFrame() const;

private:
    // Pictures are held as read and made host frames only when asked for,
    // so that reading ahead never meets a size the host cannot hold before
    // the filter has judged the clip.
    using Held = y4m::Frame;
    const Held& held(long long n);  // with the lock taken
    bool readOne();                 // with the lock taken; false when the stream stops

    mutable std::mutex mutex_;
    y4m::Reader& reader_;
    host::Core& core_;
    std::string label_;
    const host::Format& format_;
    std::deque<Held> held_;
    std::vector<std::vector<std::uint8_t>> spareBuffers_;  // of dropped frames, for reuse
    long long firstHeld_ = 0;  // the number of held_.front()
    bool ended_ = false;
    std::optional<std::string> error_;
    long long errorFrame_ = 0;
};

}  // namespace lisselmark::cli
