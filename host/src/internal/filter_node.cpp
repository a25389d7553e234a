/*
 * Drives a plugin's filter through the making of one output frame. The filter is activated first
 * to record its requests in a FrameContext, then the requested frames are fetched from their nodes
 * one after another, and a second activation builds the output from them. A frame handed back is
 * checked against the declared video info and sealed before it leaves the node. Failures travel as
 * a FrameResult without a frame. A body must be attached before the first frame is produced, since
 * activation uses it unchecked.
 */
#include "internal/filter_node.h"

#include <algorithm>

#include "internal/core_state.h"
#include "internal/frame_data.h"

namespace lisselmark::host::detail {

void FrameContext::request(const NodePtr &node, int n, const char *op) {
    if (reason_ != Activation::Initial) {
        filter_.core().report(std::string(op) + ": frames may be requested only at the initial activation");
        return;
    }
    if (n < 0) {
        filter_.core().report(std::string(op) + ": negative frame number " + std::to_string(n));
        return;
    }
    // With 100 frames, a request for 250 becomes 99. This comes before the duplicate test, so
    // requests for 99 and 250 share one entry.
    n = std::min(n, node->videoInfo().numFrames - 1);
    for (const auto &r : requests_)
        if (r.first == node && r.second == n) return;
    requests_.emplace_back(node, n);
}

FramePtr FrameContext::fetch(const Node &node, int n, const char *op) const {
    if (reason_ != Activation::AllFramesReady) {
        filter_.core().report(std::string(op) + ": frames may be fetched only when all requested frames are ready");
        return nullptr;
    }
    // The same clamp as in request, so a filter may fetch by the number it asked for. A negative
    // number is kept as it is, matches no key and is reported below.
    if (n >= 0) n = std::min(n, node.videoInfo().numFrames - 1);
    auto it = ready_.find(Key(&node, n));
    if (it == ready_.end()) {
        filter_.core().report(std::string(op) + ": frame " + std::to_string(n) + " of " + node.name() +
                              " was not requested");
        return nullptr;
    }
    return it->second;
}

void FrameContext::setError(std::string message) {
    // The first error wins; later messages for the same frame are dropped.
    if (!error_) error_ = std::move(message);
}

FilterNode::FilterNode(std::shared_ptr<CoreState> core, std::string name, FilterMode mode)
    : Node(std::move(core), std::move(name)), mode_(mode) {}

FilterNode::~FilterNode() {
    // A node that never got a body was not counted in attach, so it neither calls the free
    // callback nor lowers the count. The callback runs through the body and must come before the
    // reset.
    if (body_) {
        body_->release();
        body_.reset();
        core().counts().filters.fetch_sub(1, std::memory_order_relaxed);
    }
}

void FilterNode::declareVideoInfo(const VideoInfo &vi) {
    setVideoInfo(vi);
    hasVideoInfo_ = true;
}

void FilterNode::attach(std::unique_ptr<FilterBody> body) {
    body_ = std::move(body);
    core().counts().filters.fetch_add(1, std::memory_order_relaxed);
}

FrameRefHandle *FilterNode::activate(int n, Activation reason, FrameContext &ctx) {
    // Set before the callback runs, because request and fetch decide by it whether they are
    // allowed.
    ctx.reason_ = reason;
    if (mode_ == FilterMode::Parallel) return body_->getFrame(n, reason, ctx);
    // The three modes other than Parallel share this lock. It covers one activation, not a whole
    // frame, and is free while requested frames are being made.
    std::lock_guard<std::mutex> lock(serialMutex_);
    return body_->getFrame(n, reason, ctx);
}

FrameResult FilterNode::violation(const std::string &what) {
    core().report(what);
    return {nullptr, violationMessage(what)};
}

FrameResult FilterNode::accept(FrameRefHandle *handle, int n) {
    FrameRefHandle *live = liveFrameRef(handle, "getFrame return");
    if (!live) return {nullptr, violationMessage(name() + " returned an invalid frame reference")};
    FramePtr frame;
    // The filter's reference ends before the frame is checked, so a rejected frame leaves no
    // handle behind.
    core().handles().end(live, RefState::Returned, &frame);
    std::string mismatch = frameMismatch(videoInfo(), *frame);
    if (!mismatch.empty()) return violation(name() + " returned frame " + std::to_string(n) + " with " + mismatch);
    frame->seal();
    return {std::move(frame), {}};
}

FrameResult FilterNode::produce(int n) {
    const uint64_t failuresBefore = core().allocationFailures();
    FrameResult r = produceThroughFilter(n);
    // A filter sees a failed allocation just as a null frame, so the core's count tells the cause:
    // 3 before and 4 after, with no result, means out of memory. If a frame came out all the same,
    // the flag stays unset.
    if (!r.frame && core().allocationFailures() != failuresBefore) r.outOfMemory = true;
    return r;
}

FrameResult FilterNode::produceThroughFilter(int n) {
    FrameContext ctx(*this, n);
    FrameRefHandle *out = activate(n, Activation::Initial, ctx);
    if (ctx.error_) {
        // An error outweighs a frame returned with it, whose reference must still be freed here.
        if (out) freeFrameRef(out, "getFrame return");
        return {nullptr, *ctx.error_};
    }
    if (out) {
        if (!ctx.requests_.empty())
            return violation(name() + " returned a frame at the initial activation after requesting frames");
        return accept(out, n);
    }

    // With no requests and no frame returned, the loop does nothing and the filter goes straight
    // on to AllFramesReady.
    for (const auto &[node, k] : ctx.requests_) {
        FrameResult r = node->getFrame(k);
        if (!r.frame) {
            ctx.ready_.clear();
            // This lets the filter clean up its frameData. Whatever it returns or sets as an error
            // now is ignored, and the failure of the requested frame is passed on unchanged.
            if (FrameRefHandle *ignored = activate(n, Activation::Error, ctx)) freeFrameRef(ignored, "getFrame return");
            return r;
        }
        ctx.ready_.emplace(FrameContext::Key(node.get(), k), std::move(r.frame));
    }

    out = activate(n, Activation::AllFramesReady, ctx);
    ctx.ready_.clear();
    if (ctx.error_) {
        if (out) freeFrameRef(out, "getFrame return");
        return {nullptr, *ctx.error_};
    }
    if (!out)
        return violation(name() + " returned no frame and set no error when all frames were ready (frame " +
                         std::to_string(n) + ")");
    return accept(out, n);
}

}  // namespace lisselmark::host::detail
