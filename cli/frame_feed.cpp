#include "frame_feed.h"

#include "host_frames.h"
#include "y4m/y4m_error.h"

#include <utility>

namespace lisselmark::cli {

FrameFeed::FrameFeed(y4m::Reader& reader, host::Core& core, std::string label)
    : reader_(reader), core_(core), label_(std::move(label)), format_(hostFormat(core, reader.header().colourSpace)) {}

bool FrameFeed::readOne() {
    if (ended_) return false;
    Held picture;
    if (!spareBuffers_.empty()) {
        picture.data = std::move(spareBuffers_.back());
        spareBuffers_.pop_back();
    }
    try {
        if (!reader_.readFrame(picture)) {
            ended_ = true;
            return false;
        }
    } catch (const y4m::Y4mError& e) {
        ended_ = true;
        error_ = label_ + ": " + e.what();
        errorFrame_ = reader_.framesRead();
        return false;
    }
    held_.push_back(std::move(picture));
    return true;
}

long long FrameFeed::readAhead(long long end) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (firstHeld_ + static_cast<long long>(held_.size()) < end && readOne()) {
    }
    return firstHeld_ + static_cast<long long>(held_.size());
}

const FrameFeed::Held& FrameFeed::held(long long n) {
    if (n < firstHeld_) {
        throw y4m::Y4mError(label_ + ": frame " + std::to_string(n) + " was asked for again after it was written");
    }
    while (n >= firstHeld_ + static_cast<long long>(held_.size())) {
        if (readOne()) continue;
        if (!error_) {
            // The stream held fewer frames than it was counted to have.
            error_ = label_ + ": frame " + std::to_string(n) + ": the stream ends before this frame";
            errorFrame_ = n;
        }
        throw y4m::Y4mError(*error_);
    }
    return held_[static_cast<std::size_t>(n - firstHeld_)];
}

host::Frame FrameFeed::frame(long long n) {
    std::lock_guard<std::mutex> lock(mutex_);
    return toHostFrame(core_, format_, reader_.header(), held(n));
}

std::string FrameFeed::params(long long n) {
    std::lock_guard<std::mutex> lock(mutex_);
    return held(n).params;
}

void FrameFeed::dropBefore(long long n) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every buffer is kept: no more are ever held than the most frames held
    // at once, and freeing them would leave the heap to grow with the clip.
    while (firstHeld_ < n && !held_.empty()) {
        spareBuffers_.push_back(std::move(held_.front().data));
        held_.pop_front();
        ++firstHeld_;
    }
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

}  // namespace lisselmark::cli
