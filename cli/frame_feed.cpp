/*
 * Reads a stream's frames in order, turns each into a host frame and keeps it under its number
 * until it is dropped. readOne() appends a picture to the held frames and make() converts the
 * oldest one not yet converted. Between startServing() and stopServing() a thread does both ahead
 * of the requests; otherwise made() does them on the caller's thread. One mutex guards the state,
 * and the serving thread releases it during the slow work.
 */
#include "frame_feed.h"

#include "host_frames.h"
#include "y4m/y4m_error.h"

#include <algorithm>
#include <utility>

namespace lisselmark::cli {

FrameFeed::FrameFeed(y4m::Reader& reader, host::Core& core, std::string label)
    : reader_(reader), core_(core), label_(std::move(label)), format_(hostFormat(core, reader.header().colourSpace)) {}

FrameFeed::~FrameFeed() { stopServing(); }

// Returns false at the end of the stream, clean or broken. With `unlocked` the reader is used
// without the lock, so no other thread may read meanwhile: readAhead() and readToEnd() belong
// outside serving.
bool FrameFeed::readOne(std::unique_lock<std::mutex>& lock, bool unlocked) {
    if (ended_) return false;
    y4m::Frame picture;
    if (!spareBuffers_.empty()) {
        picture.data = std::move(spareBuffers_.back());
        spareBuffers_.pop_back();
    }
    bool got = false;
    std::optional<std::string> error;
    if (unlocked) lock.unlock();
    try {
        got = reader_.readFrame(picture);
    } catch (const y4m::Y4mError& e) {
        error = label_ + ": " + e.what();
    }
    if (unlocked) lock.lock();
    if (!got) {
        ended_ = true;
        if (error) {
            error_ = std::move(error);
            errorFrame_ = reader_.framesRead();
        }
        spareBuffers_.push_back(std::move(picture.data));
        // A caller may be waiting for a frame that will now never come.
        madeOne_.notify_all();
        return false;
    }
    held_.push_back(Held{std::move(picture), host::Frame()});
    return true;
}

// `n` has to be madeEnd_, since success only moves that mark up by one.
void FrameFeed::make(long long n, std::unique_lock<std::mutex>& lock, bool unlocked) {
    // Only the pixel data is taken out; the params stay in the held entry for params().
    y4m::Frame picture{{}, std::move(held_[static_cast<std::size_t>(n - firstHeld_)].picture.data)};
    host::Frame frame;
    std::exception_ptr failure;
    if (unlocked) lock.unlock();
    try {
        frame = toHostFrame(core_, format_, reader_.header(), picture);
    } catch (...) {
        failure = std::current_exception();
    }
    if (unlocked) lock.lock();
    spareBuffers_.push_back(std::move(picture.data));
    if (failure) {
        makeFailure_ = failure;
    } else {
        // The index is worked out again because drops may have moved firstHeld_ while unlocked:
        // frame 7 is at 2 when firstHeld_ is 5, but at 1 once frame 5 is gone.
        held_[static_cast<std::size_t>(n - firstHeld_)].frame = std::move(frame);
        ++madeEnd_;
    }
    madeOne_.notify_all();
}

// The reference points into held_, so callers copy what they need before they release the lock.
FrameFeed::Held& FrameFeed::made(long long n, std::unique_lock<std::mutex>& lock) {
    if (n < firstHeld_) {
        throw y4m::Y4mError(label_ + ": frame " + std::to_string(n) + " was asked for again after it was written");
    }
    if (serving_) {
        if (n >= askedEnd_) {
            askedEnd_ = n + 1;
            wantMore_.notify_one();
        }
        // An ended stream alone does not stop the wait: a frame already read is still to be
        // converted.
        madeOne_.wait(lock, [&] { return n < madeEnd_ || makeFailure_ || (ended_ && n >= heldEnd()); });
    } else {
        while (n >= madeEnd_ && !makeFailure_) {
            if (madeEnd_ < heldEnd()) {
                make(madeEnd_, lock, false);
            } else if (!readOne(lock, false)) {
                break;
            }
        }
    }
    // A frame made before a failure is still handed out; only later ones report the failure.
    if (n < madeEnd_) return held_[static_cast<std::size_t>(n - firstHeld_)];
    if (makeFailure_) std::rethrow_exception(makeFailure_);
    if (error_) throw y4m::Y4mError(*error_);
    throw y4m::Y4mError(label_ + ": frame " + std::to_string(n) + ": the stream ends before this frame");
}

bool FrameFeed::canServeMore() const {
    // With firstHeld_ 10, serveAhead_ 5 and serveEnd_ 100 the limit is 15; a request for frame 17
    // sets askedEnd_ to 18 and lifts the limit to 18.
    const long long limit = std::min(serveEnd_, std::max(firstHeld_ + serveAhead_, askedEnd_));
    return !makeFailure_ && madeEnd_ < limit && (madeEnd_ < heldEnd() || !ended_);
}

void FrameFeed::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wantMore_.wait(lock, [&] { return stopping_ || canServeMore(); });
        if (stopping_) return;
        // Converting comes before reading, so raw pictures do not pile up.
        if (madeEnd_ < heldEnd()) {
            make(madeEnd_, lock, true);
        } else {
            readOne(lock, true);
        }
    }
}

// Serving must not be on already, as assigning over a running std::thread ends the program. The
// new thread waits for the lock and so sees all of these values.
void FrameFeed::startServing(long long end, long long ahead) {
    std::lock_guard<std::mutex> lock(mutex_);
    serveEnd_ = end;
    serveAhead_ = std::max(ahead, 1LL);
    askedEnd_ = 0;
    serving_ = true;
    server_ = std::thread([this] { serve(); });
}

void FrameFeed::stopServing() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!serving_) return;
        stopping_ = true;
    }
    wantMore_.notify_all();
    // Joined without the lock, which the thread needs to finish its step and see stopping_.
    server_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    serving_ = false;
    stopping_ = false;
}

// Reads without converting; the result is below `end` when the stream stops earlier.
long long FrameFeed::readAhead(long long end) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (heldEnd() < end && readOne(lock, false)) {}
    return heldEnd();
}

host::Frame FrameFeed::frame(long long n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return made(n, lock).frame;
}

std::string FrameFeed::params(long long n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return made(n, lock).picture.params;
}

void FrameFeed::dropHeldBefore(long long n) {
    // Every buffer is kept: no more are ever held than the most frames held
    // at once, and freeing them would leave the heap to grow with the clip.
    while (firstHeld_ < n && !held_.empty()) {
        std::vector<std::uint8_t>& data = held_.front().picture.data;
        // A converted frame gave its buffer up in make(), so only one merely read still has a
        // buffer to keep.
        if (data.capacity() > 0) spareBuffers_.push_back(std::move(data));
        held_.pop_front();
        ++firstHeld_;
    }
    // Frames dropped unconverted count as passed; otherwise madeEnd_ would lie before firstHeld_
    // and index outside held_.
    madeEnd_ = std::max(madeEnd_, firstHeld_);
}

void FrameFeed::dropBefore(long long n) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropHeldBefore(n);
    // Dropping moves the window on, which may give the serving thread work.
    wantMore_.notify_one();
}

// Returns the length of the whole stream, dropped frames included: with frames 3 and 4 held and
// two more to read, 7.
std::optional<long long> FrameFeed::readToEnd() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Frames are not served again: each goes once it is counted.
    do {
        dropHeldBefore(heldEnd());
    } while (readOne(lock, false));
    if (error_) return std::nullopt;
    return heldEnd();
}

std::optional<std::string> FrameFeed::streamError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

std::optional<long long> FrameFeed::streamErrorFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) return std::nullopt;
    return errorFrame_;
}

// Null until a read has met the end, so a stream whose last frame was just read has no clean end
// yet.
std::optional<long long> FrameFeed::cleanEnd() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ended_ || error_) return std::nullopt;
    return heldEnd();
}

}  // namespace lisselmark::cli
