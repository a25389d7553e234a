// References handed out to plugins and to C++ callers. Every reference is a
// separate object, so using or freeing one after it was freed, or freeing an
// object that is no reference at all, can be recognised. Freed references are
// kept as empty husks for a while (see HandleRegistry) to make that reliable.
#ifndef LISSELMARK_HOST_INTERNAL_HANDLES_H
#define LISSELMARK_HOST_INTERNAL_HANDLES_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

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
};

struct NodeRefHandle {
    static constexpr uint64_t kMagic = 0x4c4d2d4e4f44452dull;
    uint64_t magic = kMagic;
    std::atomic<RefState> state{RefState::Live};
    CoreState *core = nullptr;
    NodePtr node;
};

// Counts live references and keeps the husks of the most recently freed ones.
class HandleRegistry {
public:
    static constexpr size_t kQuarantine = 1 << 14;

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
    struct Husk {
        std::unique_ptr<FrameRefHandle> frame;
        std::unique_ptr<NodeRefHandle> node;
    };
    void retire(Husk husk);

    CoreState &core_;
    std::atomic<int64_t> frameRefs_{0};
    std::atomic<int64_t> nodeRefs_{0};
    std::mutex mutex_;
    std::deque<Husk> quarantine_;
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
