/*
 * Passes byte buffers from a calling thread to one writing thread and back. The caller takes a
 * buffer, fills it and pushes it; the thread writes it and puts it on the spare list for reuse.
 * One mutex guards the queue, the spares and the flags, and is released during the write itself. A
 * failed write ends the thread, and its message is thrown as OutputError from the caller's next
 * call.
 */
#include "background_writer.h"

#include "tool_errors.h"
#include "y4m/y4m_error.h"

#include <utility>

namespace lisselmark::cli {

// The thread starts in the initialiser list and uses the other members at once, so thread_ must
// remain the last member declared. A depth of 0 becomes 1, as buffer() would otherwise wait for
// ever.
BackgroundWriter::BackgroundWriter(y4m::Writer& writer, std::size_t depth)
    : writer_(writer), depth_(depth > 0 ? depth : 1), thread_([this] { work(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

void BackgroundWriter::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
        // What is queued is written even when stopping: the frames before a
        // fault are to reach the output whole.
        if (queue_.empty() || failure_) return;
        std::vector<std::uint8_t> bytes = std::move(queue_.front());
        queue_.pop_front();
        // Set under the same lock as the pop, so finish() cannot see an empty queue and take the
        // frame still being written for done.
        writing_ = true;
        lock.unlock();
        std::optional<std::string> failure;
        try {
            writer_.writeFormatted(bytes);
        } catch (const y4m::Y4mError& e) {
            failure = e.what();
        }
        lock.lock();
        writing_ = false;
        if (failure) failure_ = std::move(failure);
        spare_.push_back(std::move(bytes));
        written_.notify_all();
    }
}

void BackgroundWriter::throwIfFailed() const {
    if (failure_) throw OutputError(*failure_);
}

std::vector<std::uint8_t> BackgroundWriter::buffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Failure also ends the wait: the thread has stopped by then and a full queue would never
    // shrink.
    written_.wait(lock, [&] { return queue_.size() < depth_ || failure_; });
    throwIfFailed();
    if (spare_.empty()) return {};
    std::vector<std::uint8_t> bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
}

// Does not wait for room, so the limit on queued frames holds only if buffer() is called before
// each push.
void BackgroundWriter::push(std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        throwIfFailed();
        queue_.push_back(std::move(bytes));
    }
    queued_.notify_one();
}

void BackgroundWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    written_.wait(lock, [&] { return (queue_.empty() && !writing_) || failure_; });
    throwIfFailed();
}

}  // namespace lisselmark::cli
