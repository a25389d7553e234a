// A reference to one video frame.
#ifndef LISSELMARK_HOST_FRAME_H
#define LISSELMARK_HOST_FRAME_H

#include <cstdint>
#include <string_view>

#include "lisselmark/host/format.h"
#include "lisselmark/host/map.h"

namespace lisselmark::host {

namespace detail {
struct FrameRefHandle;
}

// Each Frame object is one counted host reference: copying takes a new
// reference, destruction releases it. Planes are separate buffers aligned to
// 64 bytes whose stride (in bytes) is a multiple of 64 and always larger than
// a row's payload, so never assume stride == width * bytesPerSample.
//
// A frame from Core::newFrame is writable until it is put into a clip; frames
// obtained from a clip are read-only. Writing to a read-only frame, or using a
// plane number past numPlanes, is a contract violation.
class Frame {
public:
    Frame() noexcept = default;
    ~Frame();
    Frame(const Frame &other);
    Frame(Frame &&other) noexcept;
    Frame &operator=(const Frame &other);
    Frame &operator=(Frame &&other) noexcept;

    explicit operator bool() const noexcept { return h_ != nullptr; }

    const Format &format() const;
    int numPlanes() const { return format().numPlanes; }
    int width(int plane = 0) const;   // in samples
    int height(int plane = 0) const;  // in rows
    int stride(int plane = 0) const;  // bytes from one row to the next
    const uint8_t *readPtr(int plane) const;
    uint8_t *writePtr(int plane);
    bool writable() const;

    // A copy of the frame's properties.
    Map props() const;
    // Property changes need a writable frame.
    void setProps(const Map &props);
    void setPropInt(std::string_view key, int64_t value);
    void setPropFloat(std::string_view key, double value);
    void setPropData(std::string_view key, std::string_view value);

    // Adopts a handle that already counts as one reference (host use).
    static Frame adopt(detail::FrameRefHandle *handle) noexcept;
    detail::FrameRefHandle *handle() const noexcept { return h_; }

private:
    detail::FrameRefHandle *h_ = nullptr;
};

}  // namespace lisselmark::host

#endif
