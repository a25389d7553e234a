/*
 * Creates, checks and ends the references that plugins and callers hold. A handle comes from its
 * pool, is filled with its frame or node, and stays live until one call to end switches its state,
 * moves the object out and queues the empty husk. The checking functions read the magic first,
 * then the state, and report misuse instead of passing the handle on. Each pool has its own mutex,
 * while the state changes atomically outside it.
 */
#include "internal/handles.h"

#include <string>

#include "internal/core_state.h"
#include "internal/frame_data.h"
#include "internal/node.h"

namespace lisselmark::host::detail {

template <typename Handle>
Handle *HandlePool<Handle>::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reuse starts once 4097 husks are queued, so the oldest has had 4096 others freed after it.
    // At least 4096 remain afterwards, which means the queue is never emptied here and newestHusk_
    // stays valid.
    if (husks_ > kQuarantine) {
        Handle *h = oldestHusk_;
        oldestHusk_ = h->nextHusk;
        --husks_;
        h->nextHusk = nullptr;
        // Only the link and the state are reset; the core and the held object are set by
        // newFrameRef or newNodeRef.
        h->state.store(RefState::Live, std::memory_order_relaxed);
        return h;
    }
    // The counter starts at kBlock, so the first call allocates a block. Growing blocks_ moves the
    // block pointers, not the handles, whose addresses stay fixed.
    if (takenFromLastBlock_ == kBlock) {
        blocks_.push_back(std::make_unique<Handle[]>(kBlock));
        takenFromLastBlock_ = 0;
    }
    return &blocks_.back()[takenFromLastBlock_++];
}

template <typename Handle>
void HandlePool<Handle>::retire(Handle *husk) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With an empty queue newestHusk_ may be unset, so it is not read then.
    if (husks_++ == 0)
        oldestHusk_ = husk;
    else
        newestHusk_->nextHusk = husk;
    newestHusk_ = husk;
}

FrameRefHandle *HandleRegistry::newFrameRef(FramePtr frame, bool writable) {
    FrameRefHandle *h = frameHandles_.take();
    h->core = &core_;
    h->writable = writable;
    h->frame = std::move(frame);
    frameRefs_.fetch_add(1, std::memory_order_relaxed);
    return h;
}

NodeRefHandle *HandleRegistry::newNodeRef(NodePtr node) {
    NodeRefHandle *h = nodeHandles_.take();
    h->core = &core_;
    h->node = std::move(node);
    nodeRefs_.fetch_add(1, std::memory_order_relaxed);
    return h;
}

bool HandleRegistry::end(FrameRefHandle *handle, RefState to, FramePtr *released) {
    RefState expected = RefState::Live;
    // When two threads end the same reference, the exchange lets one through; the other gets false
    // and leaves the frame and the counts alone.
    if (!handle->state.compare_exchange_strong(expected, to, std::memory_order_acq_rel)) return false;
    *released = std::move(handle->frame);
    frameRefs_.fetch_sub(1, std::memory_order_relaxed);
    // Retiring comes last, since from then on take may give the handle to another thread.
    frameHandles_.retire(handle);
    return true;
}

bool HandleRegistry::end(NodeRefHandle *handle, NodePtr *released) {
    RefState expected = RefState::Live;
    if (!handle->state.compare_exchange_strong(expected, RefState::Freed, std::memory_order_acq_rel)) return false;
    *released = std::move(handle->node);
    nodeRefs_.fetch_sub(1, std::memory_order_relaxed);
    nodeHandles_.retire(handle);
    return true;
}

namespace {

const char *stateText(RefState s) {
    return s == RefState::Returned ? "after it was returned to the host" : "after it was freed";
}

}  // namespace

FrameRefHandle *liveFrameRef(const void *p, const char *op) {
    auto *h = static_cast<FrameRefHandle *>(const_cast<void *>(p));
    if (!h) {
        reportViolation(nullptr, std::string(op) + ": null frame reference");
        return nullptr;
    }
    // Without the right magic the core field means nothing, so this report goes out with no core.
    if (h->magic != FrameRefHandle::kMagic) {
        reportViolation(nullptr, std::string(op) + ": not a frame reference of this host");
        return nullptr;
    }
    RefState s = h->state.load(std::memory_order_acquire);
    if (s != RefState::Live) {
        // A husk keeps its core pointer, which is how late use can still be reported to the right
        // core.
        h->core->report(std::string(op) + ": frame reference used " + stateText(s));
        return nullptr;
    }
    return h;
}

NodeRefHandle *liveNodeRef(const void *p, const char *op) {
    auto *h = static_cast<NodeRefHandle *>(const_cast<void *>(p));
    if (!h) {
        reportViolation(nullptr, std::string(op) + ": null node reference");
        return nullptr;
    }
    if (h->magic != NodeRefHandle::kMagic) {
        reportViolation(nullptr, std::string(op) + ": not a node reference of this host");
        return nullptr;
    }
    if (h->state.load(std::memory_order_acquire) != RefState::Live) {
        h->core->report(std::string(op) + ": node reference used after it was freed");
        return nullptr;
    }
    return h;
}

void freeFrameRef(const void *p, const char *op) {
    auto *h = static_cast<FrameRefHandle *>(const_cast<void *>(p));
    if (!h) return;  // freeing null is allowed
    if (h->magic != FrameRefHandle::kMagic) {
        reportViolation(nullptr, std::string(op) + ": not a frame reference of this host");
        return;
    }
    // Read before the reference ends, because afterwards the handle belongs to the pool.
    CoreState *core = h->core;
    FramePtr released;
    if (!core->handles().end(h, RefState::Freed, &released)) {
        // The failed exchange left the state untouched, so it still tells a returned frame from a
        // freed one.
        RefState s = h->state.load(std::memory_order_acquire);
        core->report(std::string(op) + (s == RefState::Returned
                                            ? ": frame reference freed after it was returned to the host"
                                            : ": frame reference freed twice"));
    }
    // `released` may hold the last reference to the core: it goes last.
}

void freeNodeRef(const void *p, const char *op) {
    auto *h = static_cast<NodeRefHandle *>(const_cast<void *>(p));
    if (!h) return;
    if (h->magic != NodeRefHandle::kMagic) {
        reportViolation(nullptr, std::string(op) + ": not a node reference of this host");
        return;
    }
    CoreState *core = h->core;
    // Declared outside the call so that the node, and perhaps the core with it, is destroyed only
    // after end and any report are done.
    NodePtr released;
    if (!core->handles().end(h, &released)) core->report(std::string(op) + ": node reference freed twice");
}

}  // namespace lisselmark::host::detail
