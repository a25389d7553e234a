// One video frame: a buffer per plane and the frame's properties.
#ifndef LISSELMARK_HOST_INTERNAL_FRAME_DATA_H
#define LISSELMARK_HOST_INTERNAL_FRAME_DATA_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "internal/map_data.h"
#include "internal/plane_buffers.h"
#include "internal/pointers.h"
#include "lisselmark/host/format.h"

namespace lisselmark::host::detail {

// Bytes from one row to the next for rows of `rowBytes`: a multiple of the
// alignment and always more than the payload, so that code taking the stride
// for the row width reads the wrong samples.
int paddedStride(int rowBytes);

class FrameData {
public:
    // Plane contents are left uninitialised (a reused plane holds what it
    // held). `width` and `height` must be positive multiples of the
    // subsampling.
    FrameData(std::shared_ptr<CoreState> core, const Format &format, int width, int height);
    ~FrameData();
    FrameData(const FrameData &) = delete;
    FrameData &operator=(const FrameData &) = delete;

    const Format &format() const { return *format_; }
    int numPlanes() const { return format_->numPlanes; }
    int width(int plane) const { return planes_[plane].width; }
    int height(int plane) const { return planes_[plane].height; }
    int stride(int plane) const { return planes_[plane].stride; }
    const uint8_t *read(int plane) const { return planes_[plane].data.get(); }
    uint8_t *write(int plane) { return planes_[plane].data.get(); }
    // Copies a whole plane of the same size and sample width.
    void copyPlane(int plane, const FrameData &src, int srcPlane);

    // A sealed frame is read-only for good: it belongs to a clip or was
    // returned to the host.
    bool sealed() const { return sealed_.load(std::memory_order_acquire); }
    void seal() { sealed_.store(true, std::memory_order_release); }

    CoreState &core() const { return *core_; }
    const std::shared_ptr<CoreState> &coreShared() const { return core_; }

    MapData props;

private:
    struct Plane {
        AlignedBuffer data;
        int width = 0;
        int height = 0;
        int stride = 0;
        size_t bytes() const { return static_cast<size_t>(stride) * static_cast<size_t>(height); }
    };

    std::shared_ptr<CoreState> core_;
    const Format *format_;
    Plane planes_[3];
    std::atomic<bool> sealed_{false};
};

}  // namespace lisselmark::host::detail

#endif
