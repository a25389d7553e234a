/*
 * Implements an owning reference to frame data through a handle, with null meaning an empty frame.
 * Accessors funnel through helpers that check the handle, then the plane or write permission,
 * before they touch the data. Writing needs both a writable handle and a frame that is not sealed.
 * Copies share the same pixels and properties, so a change made through one is visible through the
 * others.
 */
#include "lisselmark/host/frame.h"

#include "internal/core_state.h"
#include "internal/frame_data.h"
#include "internal/handles.h"

namespace lisselmark::host {

namespace {

detail::FrameRefHandle &live(detail::FrameRefHandle *h, const char *op) {
    if (!h) throw HostError(std::string(op) + " on an empty frame");
    detail::FrameRefHandle *checked = detail::liveFrameRef(h, op);
    if (!checked) throw HostError(std::string(op) + " on a dead frame reference");
    return *checked;
}

// Bad plane numbers are reported to the core's handler first; if that returns, the caller still
// gets HostError, so no plane is looked up with the bad index.
const detail::FrameData &planeOf(detail::FrameRefHandle *h, int plane, const char *op) {
    detail::FrameRefHandle &r = live(h, op);
    if (plane < 0 || plane >= r.frame->numPlanes()) {
        r.core->report(std::string(op) + ": plane " + std::to_string(plane) + " out of range");
        throw HostError(std::string(op) + ": plane out of range");
    }
    return *r.frame;
}

detail::FrameData &writableOf(detail::FrameRefHandle *h, const char *op) {
    detail::FrameRefHandle &r = live(h, op);
    // The two conditions differ in scope: `writable` belongs to this handle, while sealing applies
    // to the frame and so blocks writes through all its handles.
    if (!r.writable || r.frame->sealed()) {
        r.core->report(std::string(op) + ": the frame is read-only");
        throw HostError(std::string(op) + ": the frame is read-only");
    }
    return *r.frame;
}

detail::FrameRefHandle *cloneOf(detail::FrameRefHandle *h) {
    if (!h) return nullptr;
    detail::FrameRefHandle &r = live(h, "Frame copy");
    // Passes on the permission of the source handle: a copy of a read-only frame is read-only too.
    return r.core->handles().newFrameRef(r.frame, r.writable);
}

}  // namespace

Frame::~Frame() { detail::freeFrameRef(h_, "Frame release"); }

Frame::Frame(const Frame &other) : h_(cloneOf(other.h_)) {}

Frame::Frame(Frame &&other) noexcept : h_(other.h_) { other.h_ = nullptr; }

Frame &Frame::operator=(const Frame &other) {
    if (this != &other) {
        // The copy may throw on a dead handle, so it is made before this frame's own handle is
        // given up.
        Frame copy(other);
        std::swap(h_, copy.h_);
    }
    return *this;
}

Frame &Frame::operator=(Frame &&other) noexcept {
    // Swapping also makes self-move harmless, and the old handle is released later by `other`.
    std::swap(h_, other.h_);
    return *this;
}

Frame Frame::adopt(detail::FrameRefHandle *handle) noexcept {
    Frame f;
    f.h_ = handle;
    return f;
}

const Format &Frame::format() const { return live(h_, "Frame::format").frame->format(); }

int Frame::width(int plane) const { return planeOf(h_, plane, "Frame::width").width(plane); }

int Frame::height(int plane) const { return planeOf(h_, plane, "Frame::height").height(plane); }

int Frame::stride(int plane) const { return planeOf(h_, plane, "Frame::stride").stride(plane); }

const uint8_t *Frame::readPtr(int plane) const { return planeOf(h_, plane, "Frame::readPtr").read(plane); }

uint8_t *Frame::writePtr(int plane) {
    // Checks the plane alone and discards the result, because writableOf does not know the plane.
    // A bad plane is therefore reported even on a read-only frame.
    planeOf(h_, plane, "Frame::writePtr");
    return writableOf(h_, "Frame::writePtr").write(plane);
}

bool Frame::writable() const {
    detail::FrameRefHandle &r = live(h_, "Frame::writable");
    // Sealing can turn this from true to false during the life of a handle, for instance when the
    // frame goes into clipFromFrames.
    return r.writable && !r.frame->sealed();
}

Map Frame::props() const {
    Map m;
    // Changing the returned Map does not write back to the frame; setProps does that.
    m.data() = live(h_, "Frame::props").frame->props;
    return m;
}

// Replaces the whole property map, so keys absent from `props` are lost, while the setters below
// address a single key.
void Frame::setProps(const Map &props) { writableOf(h_, "Frame::setProps").props = props.data(); }

void Frame::setPropInt(std::string_view key, int64_t value) {
    writableOf(h_, "Frame::setPropInt").props.put<int64_t>(key, value, detail::AppendMode::Replace);
}

void Frame::setPropFloat(std::string_view key, double value) {
    writableOf(h_, "Frame::setPropFloat").props.put<double>(key, value, detail::AppendMode::Replace);
}

void Frame::setPropData(std::string_view key, std::string_view value) {
    // Builds an owned string from the view, so the caller's characters need not outlive the call.
    writableOf(h_, "Frame::setPropData").props.put<std::string>(key, std::string(value), detail::AppendMode::Replace);
}

}  // namespace lisselmark::host
