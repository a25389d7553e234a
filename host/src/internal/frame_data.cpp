/*
 * Takes a frame's plane buffers from the core's pool, gives them back on destruction and copies
 * single planes. The core's frame count goes up once all planes are held and down in the
 * destructor.
 */
#include "internal/frame_data.h"

#include <cstring>

#include "internal/core_state.h"

namespace lisselmark::host::detail {

// An aligned row still gains a whole unit: were the alignment 64, both 640 and 650 bytes would
// give 704.
int paddedStride(int rowBytes) { return (rowBytes / kPlaneAlignment + 1) * kPlaneAlignment; }

FrameData::FrameData(std::shared_ptr<CoreState> core, const Format &format, int width, int height)
    : core_(std::move(core)), format_(&format) {
    for (int p = 0; p < format.numPlanes; ++p) {
        Plane &plane = planes_[p];
        // Subsampling is a shift: 640 by 480 with 1 and 1 gives 320 by 240 for planes 1 and 2.
        plane.width = p == 0 ? width : width >> format.subSamplingW;
        plane.height = p == 0 ? height : height >> format.subSamplingH;
        plane.stride = paddedStride(plane.width * format.bytesPerSample);
        try {
            plane.data = core_->planeBuffers().take(plane.bytes());
        } catch (...) {
            // The planes taken go back: no destructor runs for a frame not made.
            for (int q = 0; q < p; ++q) core_->planeBuffers().give(std::move(planes_[q].data), planes_[q].bytes());
            throw;
        }
    }
    props.reporter = core_->reporter();
    props.owner = this;
    core_->counts().frames.fetch_add(1, std::memory_order_relaxed);
}

FrameData::~FrameData() {
    for (Plane &plane : planes_) core_->planeBuffers().give(std::move(plane.data), plane.bytes());
    core_->counts().frames.fetch_sub(1, std::memory_order_relaxed);
}

void FrameData::copyPlane(int plane, const FrameData &src, int srcPlane) {
    const Plane &from = src.planes_[srcPlane];
    Plane &to = planes_[plane];
    const size_t rowBytes = static_cast<size_t>(to.width) * static_cast<size_t>(format_->bytesPerSample);
    // Strides may differ, so rows are copied singly, without their padding. The size comes from
    // the destination, and the source plane must be at least as large.
    for (int y = 0; y < to.height; ++y)
        std::memcpy(to.data.get() + static_cast<size_t>(y) * to.stride,
                    from.data.get() + static_cast<size_t>(y) * from.stride, rowBytes);
}

}  // namespace lisselmark::host::detail
