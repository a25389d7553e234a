/*
 * Hands frames from a calling thread to one writing thread through a bounded queue. push() waits
 * for room and work() takes frames out in order, while finish() waits until none is queued or
 * being written. One mutex guards the queue, the flags and the stored failure, which reaches the
 * caller at its next push() or finish().
 */
#include "background_writer.h"

#include "host_frames.h"
#include "tool_errors.h"
#include "y4m/y4m_error.h"

#include <exception>
#include <new>
#include <utility>

namespace lisselmark::cli {

// A depth of 0 is raised to 1, as push() would otherwise wait for room that never comes.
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
        Outgoing frame = std::move(queue_.front());
        queue_.pop_front();
        // Set before the lock is released: the queue may now be empty, and finish() would
        // otherwise return during the write.
        writing_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            writer_.writeFrame(frame.params, planeRows(frame.frame).data());
        } catch (const y4m::Y4mError& e) {
            failure = std::make_exception_ptr(OutputError(e.what()));
        } catch (const std::bad_alloc&) {
            failure = std::current_exception();
        }
        frame = Outgoing{};  // the host frame goes back before the next is taken
        lock.lock();
        writing_ = false;
        // The thread writes nothing after a failure, so frames still queued are dropped.
        if (failure) failure_ = failure;
        written_.notify_all();
    }
}

void BackgroundWriter::throwIfFailed() const {
    if (failure_) std::rethrow_exception(failure_);
}

// With depth 2, one frame can be in the writer and two queued; the next push() waits until the
// thread takes another.
void BackgroundWriter::push(std::string params, host::Frame frame) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        written_.wait(lock, [&] { return queue_.size() < depth_ || failure_; });
        throwIfFailed();
        queue_.push_back(Outgoing{std::move(params), std::move(frame)});
    }
    queued_.notify_one();
}

void BackgroundWriter::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    written_.wait(lock, [&] { return (queue_.empty() && !writing_) || failure_; });
    throwIfFailed();
}

}  // namespace lisselmark::cli
