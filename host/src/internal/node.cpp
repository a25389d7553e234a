/*
 * Counts a core's nodes and turns whatever produce throws into a FrameResult, so that a failure
 * reaches the caller as a value.
 */
#include "internal/node.h"

#include <exception>
#include <new>

#include "internal/core_state.h"
#include "internal/frame_data.h"

namespace lisselmark::host::detail {

Node::Node(std::shared_ptr<CoreState> core, std::string name) : core_(std::move(core)), name_(std::move(name)) {
    core_->counts().nodes.fetch_add(1, std::memory_order_relaxed);
}

Node::~Node() { core_->counts().nodes.fetch_sub(1, std::memory_order_relaxed); }

FrameResult Node::getFrame(int n) noexcept {
    try {
        return produce(n);
    } catch (const std::bad_alloc &) {
        // Caught before std::exception, its base, so that the result carries the outOfMemory flag
        // and not just a message.
        return outOfMemory();
    } catch (const std::exception &e) {
        return {nullptr, name_ + ": " + e.what()};
    } catch (...) {
        return {nullptr, name_ + ": unknown failure"};
    }
}

FrameResult outOfMemory() { return {nullptr, "out of memory", true}; }

std::string frameMismatch(const VideoInfo &vi, const FrameData &frame) {
    // Formats match by address: an equal but separate format object counts as a mismatch.
    if (vi.format && vi.format != &frame.format())
        return "format " + frame.format().name + " instead of the declared " + vi.format->name;
    // A declared width of 0 accepts any size; otherwise only plane 0 is compared.
    if (vi.width != 0 && (frame.width(0) != vi.width || frame.height(0) != vi.height))
        return "size " + std::to_string(frame.width(0)) + "x" + std::to_string(frame.height(0)) +
               " instead of the declared " + std::to_string(vi.width) + "x" + std::to_string(vi.height);
    return {};
}

}  // namespace lisselmark::host::detail
