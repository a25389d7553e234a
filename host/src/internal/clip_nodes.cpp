/*
 * Supplies a clip's frames either from a stored vector or from a callback, whose exceptions and
 * unfit frames become failed results instead of propagating.
 */
#include "internal/clip_nodes.h"

#include <exception>
#include <new>

#include "internal/frame_data.h"

namespace lisselmark::host::detail {

MemoryClipNode::MemoryClipNode(std::shared_ptr<CoreState> core, const VideoInfo &vi, std::vector<FramePtr> frames)
    : Node(std::move(core), "MemoryClip"), frames_(std::move(frames)) {
    setVideoInfo(vi);
}

// The index is unchecked, so n must lie in 0 .. frames_.size() - 1.
FrameResult MemoryClipNode::produce(int n) { return {frames_[static_cast<size_t>(n)], {}}; }

SourceClipNode::SourceClipNode(std::shared_ptr<CoreState> core, const VideoInfo &vi, Producer producer)
    : Node(std::move(core), "SourceClip"), producer_(std::move(producer)) {
    setVideoInfo(vi);
}

FrameResult SourceClipNode::produce(int n) {
    FramePtr frame;
    try {
        // Held only for the producer call; the checks and sealing below run unlocked.
        std::lock_guard<std::mutex> lock(mutex_);
        frame = producer_(n);
    } catch (const std::bad_alloc &) {
        // Caught before its base std::exception, so running out of memory keeps its own kind of
        // result.
        return outOfMemory();
    } catch (const std::exception &e) {
        return {nullptr, e.what()};
    }
    if (!frame) return {nullptr, "source clip gave no frame " + std::to_string(n)};
    std::string mismatch = frameMismatch(videoInfo(), *frame);
    if (!mismatch.empty()) return {nullptr, "source clip frame " + std::to_string(n) + " has " + mismatch};
    frame->seal();
    return {std::move(frame), {}};
}

}  // namespace lisselmark::host::detail
