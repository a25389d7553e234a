// Writes frames on a thread of its own, in the order given, so that the
// system's copy of each frame into the output overlaps the filtering of the
// frames after it.
#pragma once

#include "lisselmark/host/host.h"
#include "y4m/writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <exception>
#include <string>
#include <thread>

namespace lisselmark::cli {

class BackgroundWriter {
public:
    // At most `depth` frames wait to be written; `writer` has written its header.
    explicit BackgroundWriter(y4m::Writer& writer, std::size_t depth = 2);
    // Writes what is queued (unless a write failed) before it returns.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues a frame, with the text after "FRAME" on its line, once fewer
    // than `depth` frames wait; the frame is held until it is written.
    // Throws OutputError when a write failed (std::bad_alloc when memory
    // for it ran out).
    void push(std::string params, host::Frame frame);
    // Returns once every frame queued is written. Throws as push().
    void finish();

private:
    struct Outgoing {
        std::string params;
        host::Frame frame;
    };

    void work();
    void throwIfFailed() const;  // with the lock taken

    y4m::Writer& writer_;
    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable queued_;   // the thread: a frame to write, or stop
    std::condition_variable written_;  // the caller: a frame written, or failed
    std::deque<Outgoing> queue_;
    bool writing_ = false;  // the thread holds a frame out of the queue
    bool stopping_ = false;
    std::exception_ptr failure_;  // the first failure: OutputError, or std::bad_alloc
    std::thread thread_;
};

}  // namespace lisselmark::cli
