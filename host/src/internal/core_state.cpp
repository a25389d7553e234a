/*
 * Builds a core's state from its options and takes snapshots of its live-object counts.
 */
#include "internal/core_state.h"

#include <thread>

namespace lisselmark::host::detail {

CoreState::CoreState(CoreOptions options)
    : reporter_(std::make_shared<ViolationReporter>(std::move(options.onViolation))), handles_(*this),
      planeBuffers_(PlaneBuffers::kDefaultKeptBytes, options.frameMemoryLimit) {
    int threads = options.threads;
    // This may yield 0 when the count is unknown; the next line then falls back to 1.
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    defaultThreads_ = threads > 0 ? threads : 1;
}

CoreState::~CoreState() = default;

Counters CoreState::counters() const {
    Counters c;
    c.frameRefs = handles_.liveFrameRefs();
    c.nodeRefs = handles_.liveNodeRefs();
    // These relaxed loads are separate, so totals read while other threads work may not match one
    // moment.
    c.filterInstances = counts_.filters.load(std::memory_order_relaxed);
    c.frames = counts_.frames.load(std::memory_order_relaxed);
    c.nodes = counts_.nodes.load(std::memory_order_relaxed);
    return c;
}

}  // namespace lisselmark::host::detail
