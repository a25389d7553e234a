// References handed out to plugins and to C++ callers. Every reference is a
// separate object, so using or freeing one after it was freed, or freeing an
// object that is no reference at all, can be recognised. Freed references are
// kept as empty husks for a while (see HandlePool) to make that reliable.
#ifndef LISSELMARK_HOST_INTERNAL_HANDLES_H
#define LISSELMARK_HOST_INTERNAL_HANDLES_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "internal/pointers.h"

namespace lisselmark::host::detail {

enum class RefState : int { Live, Freed, Returned };

struct FrameRefHandle {
    static constexpr uint64_t kMagic = 0x4c4d2d4652414d45ull;
    uint64_t magic = kMagic;
    std::atomic<RefState> state{RefState::Live};
    CoreState *core = nullptr;
    bool writable = false;  // made by newVideoFrame and not shared since
    FramePtr frame;
    FrameRefHandle *nextHusk = nullptr;  // the pool's queue of husks
};

struct NodeRefHandle {
    static constexpr uint64_t kMagic = 0x4c4d2d4e4f44452dull;
    uint64_t magic = kMagic;
    std::atomic<RefState> state{RefState::Live};
    CoreState *core = nullptr;
    NodePtr node;
    NodeRefHandle *nextHusk = nullptr;
};

// The handles of one kind, allocated in blocks that live as long as the
// registry. A freed handle stays a husk until kQuarantine more have been
// freed after it; then it is handed out again. Handles never return to the
// heap, so they cannot pin it between frame buffers and make it grow with
// the length of a clip: their memory is bounded by the live handles plus
// the quarantine.
template <typename Handle>
class HandlePool {
public:
    static constexpr size_t kQuarantine = 1 << 12;

    // A handle in its initial state, live.
    Handle *take();
    // Queues a handle that has just stopped being live.
    void retire(Handle *husk);

private:
    static constexpr size_t kBlock = 256;

    std::mutex mutex_;
    std::vector<std::unique_ptr<Handle[]>> blocks_;
    size_t takenFromLastBlock_ = kBlock;
    Handle *oldestHusk_ = nullptr;
    Handle *newestHusk_ = nullptr;
    size_t husks_ = 0;
};

// Hands out references, counts the live ones and keeps the husks of the
// most recently freed ones.
class HandleRegistry {
public:
    explicit HandleRegistry(CoreState &core) : core_(core) {}

    FrameRefHandle *newFrameRef(FramePtr frame, bool writable);
    NodeRefHandle *newNodeRef(NodePtr node);

    // Ends a live reference: it becomes `to` (Freed or Returned) and the
    // object it held is given back. False when it was not live.
    bool end(FrameRefHandle *handle, RefState to, FramePtr *released);
    bool end(NodeRefHandle *handle, NodePtr *released);

    int64_t liveFrameRefs() const { return frameRefs_.load(std::memory_order_relaxed); }
    int64_t liveNodeRefs() const { return nodeRefs_.load(std::memory_order_relaxed); }

private:
    CoreState &core_;
    std::atomic<int64_t> frameRefs_{0};
    std::atomic<int64_t> nodeRefs_{0};
    HandlePool<FrameRefHandle> frameHandles_;
    HandlePool<NodeRefHandle> nodeHandles_;
};

// Handle checks. Each returns the handle when it is a live reference, and
// otherwise reports a violation naming `op` and returns null.
FrameRefHandle *liveFrameRef(const void *p, const char *op);
NodeRefHandle *liveNodeRef(const void *p, const char *op);

// Frees a reference given by a plugin or caller (a violation when it is not live).
void freeFrameRef(const void *p, const char *op);
void freeNodeRef(const void *p, const char *op);

}  // namespace lisselmark::host::detail

#endif
