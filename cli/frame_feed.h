// Serves the frames of a YUV4MPEG2 stream to the host by number, reading the
// stream once, in order, and keeping only the frames still needed.
#pragma once

#include "lisselmark/host/host.h"
#include "y4m/reader.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lisselmark::cli {

class FrameFeed {
public:
    // `label` names the stream in error messages ("input 'a.y4m'").
    FrameFeed(y4m::Reader& reader, host::Core& core, std::string label);
    ~FrameFeed();
    FrameFeed(const FrameFeed&) = delete;
    FrameFeed& operator=(const FrameFeed&) = delete;

    const y4m::StreamHeader& header() const { return reader_.header(); }

    // Reads ahead until frames up to `end` (exclusive) are held or the stream
    // stops; returns the number of the first frame it does not have. A broken
    // stream stops it too: streamError() then tells why. Not while serving.
    long long readAhead(long long end);

    // While serving, a thread of the feed's own reads on in order and makes
    // the host frames of frames before `end`, up to `ahead` frames beyond the
    // first one not dropped (further when a later one is asked for), so that
    // neither the read nor the copy happens while the filter waits on the
    // feed. Without it, frame() reads and copies on the asking thread.
    void startServing(long long end, long long ahead);
    void stopServing();

    // Frame n as a host frame; reads on as far as needed. Throws Y4mError when
    // the stream is broken before it, or ends, and for frames already dropped;
    // an end is not a stream error (cleanEnd() tells where it came).
    host::Frame frame(long long n);
    // The text after "FRAME" on frame n's line; same rules as frame().
    std::string params(long long n);

    // Drops the frames before n: they are not asked for again.
    void dropBefore(long long n);

    // Reads the rest of the stream, one frame at a time, keeping none of it;
    // returns the frames the stream holds when it ends cleanly, or nothing
    // when it is broken (streamError() then tells why). Not while serving.
    std::optional<long long> readToEnd();

    // The first stream error met, if any, with the stream's label, and the
    // number of the frame it concerns.
    std::optional<std::string> streamError() const;
    std::optional<long long> streamErrorFrame() const;
    // The frames the stream held, once it has ended cleanly.
    std::optional<long long> cleanEnd() const;

private:
    // Pictures are held as read and made host frames only once the filter
    // has judged the clip, so that reading ahead never meets a size the host
    // cannot hold before that.
    struct Held {
        y4m::Frame picture;  // its data goes back to the spares once made
        host::Frame frame;   // empty until made
    };

    long long heldEnd() const { return firstHeld_ + static_cast<long long>(held_.size()); }
    // Reads the next frame; false when the stream stops. Called with the lock
    // taken and returns with it taken; `unlocked` reads without it (only the
    // serving thread reads then).
    bool readOne(std::unique_lock<std::mutex>& lock, bool unlocked);
    // Makes the host frame of held frame n (== madeEnd_), the same way.
    void make(long long n, std::unique_lock<std::mutex>& lock, bool unlocked);
    // Frame n once it is made; throws when it cannot be. With the lock taken.
    Held& made(long long n, std::unique_lock<std::mutex>& lock);
    // Drops the held frames before n. With the lock taken.
    void dropHeldBefore(long long n);
    bool canServeMore() const;
    void serve();

    mutable std::mutex mutex_;
    std::condition_variable madeOne_;   // askers: a frame was made, or the stream stopped
    std::condition_variable wantMore_;  // the serving thread: room to make more, or stop
    y4m::Reader& reader_;
    host::Core& core_;
    std::string label_;
    const host::Format& format_;
    std::deque<Held> held_;
    std::vector<std::vector<std::uint8_t>> spareBuffers_;  // for reuse
    long long firstHeld_ = 0;                              // the number of held_.front()
    long long madeEnd_ = 0;                                // frames before it are made (or dropped)
    bool ended_ = false;
    std::optional<std::string> error_;
    long long errorFrame_ = 0;
    std::exception_ptr makeFailure_;  // why frame madeEnd_ could not be made

    std::thread server_;
    bool serving_ = false;
    bool stopping_ = false;
    long long serveEnd_ = 0;
    long long serveAhead_ = 0;
    long long askedEnd_ = 0;  // one past the furthest frame asked for
};

}  // namespace lisselmark::cli
