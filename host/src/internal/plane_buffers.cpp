/*
 * give puts a returned buffer at the back of a list, and take reuses the newest one of exactly the
 * requested size or allocates. Both make room from the front, so the oldest go first. Reuse and
 * return move bytes between two counts under one mutex, so their sum grows only on allocation,
 * where the limit is checked.
 */
#include "internal/plane_buffers.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LISSELMARK_HOST_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LISSELMARK_HOST_ADDRESS_SANITIZED 1
#endif
#endif

namespace lisselmark::host::detail {

#ifdef LISSELMARK_HOST_ADDRESS_SANITIZED
const size_t PlaneBuffers::kDefaultKeptBytes = 0;
#else
const size_t PlaneBuffers::kDefaultKeptBytes = size_t{256} << 20;
#endif

AlignedBuffer PlaneBuffers::take(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
        if (it->first != bytes) continue;
        AlignedBuffer buffer = std::move(it->second);
        // base() points one past the element a reverse iterator names, hence the step by next
        // first.
        kept_.erase(std::next(it).base());
        keptBytes_ -= bytes;
        takenBytes_ += bytes;
        return buffer;
    }
    if (limitBytes_ != 0) {
        // Subtracting keeps the test from overflowing: with a limit of 100 and 70 taken, 40 is
        // refused as only 30 remain.
        if (bytes > limitBytes_ - std::min(takenBytes_, limitBytes_)) throw std::bad_alloc();
        dropKeptFor(bytes);
    }
    void *memory = allocateAligned(kPlaneAlignment, bytes);
    if (!memory) throw std::bad_alloc();
    takenBytes_ += bytes;
    return AlignedBuffer(static_cast<uint8_t *>(memory));
}

void PlaneBuffers::give(AlignedBuffer buffer, size_t bytes) noexcept {
    if (!buffer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    takenBytes_ -= bytes;
    if (bytes > maxKeptBytes_) return;
    // With a maximum of 100 and buffers of 40 and 50 kept, giving 30 drops the 40 and leaves 80.
    size_t dropped = 0;
    while (keptBytes_ + bytes > maxKeptBytes_) keptBytes_ -= kept_[dropped++].first;
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(dropped));
    try {
        kept_.emplace_back(bytes, std::move(buffer));
        keptBytes_ += bytes;
    } catch (const std::bad_alloc &) {
        // Not kept: `buffer` still owns it and frees it.
    }
}

void PlaneBuffers::dropKeptFor(size_t bytes) {
    size_t dropped = 0;
    while (dropped < kept_.size() && takenBytes_ + keptBytes_ + bytes > limitBytes_) {
        keptBytes_ -= kept_[dropped++].first;
    }
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(dropped));
}

size_t PlaneBuffers::keptBytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keptBytes_;
}

}  // namespace lisselmark::host::detail
