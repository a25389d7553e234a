// Plane memory of a core's frames, kept for reuse when frames are freed.
// A run that makes and frees frames of one size, as a clip does, then
// allocates nothing per frame: no fresh pages to fault in, no heap that
// fragments between threads and grows with the length of the clip.
#ifndef LISSELMARK_HOST_INTERNAL_PLANE_BUFFERS_H
#define LISSELMARK_HOST_INTERNAL_PLANE_BUFFERS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/aligned_memory.h"

namespace lisselmark::host::detail {

constexpr int kPlaneAlignment = 64;

struct AlignedFree {
    void operator()(uint8_t *p) const noexcept { freeAligned(p); }
};
using AlignedBuffer = std::unique_ptr<uint8_t[], AlignedFree>;

class PlaneBuffers {
public:
    // The bytes of freed planes kept by default; beyond them the oldest go
    // back to the heap. Under AddressSanitizer none are kept, so that it
    // sees every plane freed and catches reads of it after.
    static const size_t kDefaultKeptBytes;

    // `limitBytes` bounds the bytes taken and not given back (0: no bound).
    explicit PlaneBuffers(size_t maxKeptBytes = kDefaultKeptBytes, size_t limitBytes = 0)
        : maxKeptBytes_(maxKeptBytes), limitBytes_(limitBytes) {}

    // `bytes` (a multiple of kPlaneAlignment) of uninitialised memory so
    // aligned: a kept buffer of that size if there is one. Throws
    // std::bad_alloc, also when the bytes would pass the limit.
    AlignedBuffer take(size_t bytes);
    // Takes back a buffer of `bytes` from take(), to keep for reuse or free.
    void give(AlignedBuffer buffer, size_t bytes) noexcept;

    size_t keptBytes();

private:
    // Frees kept buffers, the oldest first, until `bytes` more fit beside
    // them under the limit. With the lock taken.
    void dropKeptFor(size_t bytes);

    const size_t maxKeptBytes_;
    const size_t limitBytes_;
    std::mutex mutex_;
    std::vector<std::pair<size_t, AlignedBuffer>> kept_;  // the most recently given last
    size_t keptBytes_ = 0;
    size_t takenBytes_ = 0;  // taken and not given back
};

}  // namespace lisselmark::host::detail

#endif
