// A reference to a clip (a node of the filter graph).
#ifndef LISSELMARK_HOST_CLIP_H
#define LISSELMARK_HOST_CLIP_H

#include "lisselmark/host/format.h"
#include "lisselmark/host/frame.h"

namespace lisselmark::host {

namespace detail {
struct NodeRefHandle;
}

// Each Clip object is one counted host reference to a node: copying takes a
// new reference, destruction releases it. A filter is freed when the last
// reference to its node goes, whoever held it.
class Clip {
public:
    Clip() noexcept = default;
    ~Clip();
    Clip(const Clip &other);
    Clip(Clip &&other) noexcept;
    Clip &operator=(const Clip &other);
    Clip &operator=(Clip &&other) noexcept;

    explicit operator bool() const noexcept { return h_ != nullptr; }

    const VideoInfo &videoInfo() const;
    int numFrames() const { return videoInfo().numFrames; }
    // Frame n, produced on the calling thread; throws FrameError on failure.
    Frame getFrame(int n) const;

    // Adopts a handle that already counts as one reference (host use).
    static Clip adopt(detail::NodeRefHandle *handle) noexcept;
    detail::NodeRefHandle *handle() const noexcept { return h_; }

private:
    detail::NodeRefHandle *h_ = nullptr;
};

}  // namespace lisselmark::host

#endif
