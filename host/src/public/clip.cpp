/*
 * Implements an owning reference to a graph node through a handle, with null meaning an empty
 * clip. Copies get a handle of their own to the same node, moves pass the handle on, and the
 * destructor releases it. Access goes through live(), which turns an empty or dead reference into
 * HostError.
 */
#include "lisselmark/host/clip.h"

#include "internal/core_state.h"
#include "internal/handles.h"
#include "internal/node.h"

namespace lisselmark::host {

namespace {

detail::NodeRefHandle &live(detail::NodeRefHandle *h, const char *op) {
    if (!h) throw HostError(std::string(op) + " on an empty clip");
    detail::NodeRefHandle *checked = detail::liveNodeRef(h, op);
    if (!checked) throw HostError(std::string(op) + " on a dead clip reference");
    return *checked;
}

}  // namespace

Clip::~Clip() { detail::freeNodeRef(h_, "Clip release"); }

Clip::Clip(const Clip &other) {
    if (other.h_) {
        detail::NodeRefHandle &r = live(other.h_, "Clip copy");
        h_ = r.core->handles().newNodeRef(r.node);
    }
}

Clip::Clip(Clip &&other) noexcept : h_(other.h_) { other.h_ = nullptr; }

Clip &Clip::operator=(const Clip &other) {
    if (this != &other) {
        // Copying first means that a throw leaves this clip unchanged; after the swap, the
        // temporary releases the old handle.
        Clip copy(other);
        std::swap(h_, copy.h_);
    }
    return *this;
}

Clip &Clip::operator=(Clip &&other) noexcept {
    // The previous handle moves into `other` and is released when that is destroyed or takes
    // another value.
    std::swap(h_, other.h_);
    return *this;
}

// Takes over the handle without creating another, so the caller must not release it.
Clip Clip::adopt(detail::NodeRefHandle *handle) noexcept {
    Clip c;
    c.h_ = handle;
    return c;
}

const VideoInfo &Clip::videoInfo() const { return live(h_, "Clip::videoInfo").node->videoInfo(); }

Frame Clip::getFrame(int n) const {
    detail::NodeRefHandle &r = live(h_, "Clip::getFrame");
    const int frames = r.node->videoInfo().numFrames;
    if (n < 0 || n >= frames)
        throw HostError("frame " + std::to_string(n) + " is out of range (the clip has " + std::to_string(frames) +
                        ")");
    detail::FrameResult result = r.node->getFrame(n);
    if (!result.frame) throw FrameError(n, result.error);
    // The handle is made read-only, since the node or other handles may share the same frame.
    return Frame::adopt(r.core->handles().newFrameRef(std::move(result.frame), false));
}

}  // namespace lisselmark::host
