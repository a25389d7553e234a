// Writes formatted frames on a thread of its own, in the order given, so
// that the system's copy of each frame into the output overlaps the work on
// the frames after it.
#pragma once

#include "y4m/writer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lisselmark::cli {

class BackgroundWriter {
public:
    // At most `depth` frames wait to be written; `writer` has written its header.
    explicit BackgroundWriter(y4m::Writer& writer, std::size_t depth = 2);
    // Writes what is queued (unless a write failed) before it returns.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // A buffer to format the next frame into, once fewer than `depth` frames
    // wait. Throws OutputError when a write failed.
    std::vector<std::uint8_t> buffer();
    // Queues a formatted frame.
    void push(std::vector<std::uint8_t> bytes);
    // Returns once every frame queued is written. Throws OutputError when a
    // write failed.
    void finish();

private:
    void work();
    void throwIfFailed() const;  // with the lock taken

    y4m::Writer& writer_;
    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable queued_;   // the thread: a frame to write, or stop
    std::condition_variable written_;  // the caller: a frame written, or failed
    std::deque<std::vector<std::uint8_t>> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool writing_ = false;  // the thread holds a frame out of the queue
    bool stopping_ = false;
    std::optional<std::string> failure_;
    std::thread thread_;
};

}  // namespace lisselmark::cli
