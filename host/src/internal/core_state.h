// Everything one core owns: plugins, formats, reference accounting and the
// violation handler. Nodes and frames keep their core alive.
#ifndef LISSELMARK_HOST_INTERNAL_CORE_STATE_H
#define LISSELMARK_HOST_INTERNAL_CORE_STATE_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "internal/face_slots.h"
#include "internal/format_registry.h"
#include "internal/handles.h"
#include "internal/plane_buffers.h"
#include "internal/plugin_registry.h"
#include "internal/violation.h"
#include "lisselmark/host/core.h"

namespace lisselmark::host::detail {

struct LiveCounts {
    std::atomic<int64_t> frames{0};
    std::atomic<int64_t> nodes{0};
    std::atomic<int64_t> filters{0};
};

class CoreState : public std::enable_shared_from_this<CoreState> {
public:
    explicit CoreState(CoreOptions options);
    ~CoreState();
    CoreState(const CoreState &) = delete;
    CoreState &operator=(const CoreState &) = delete;

    void report(const std::string &what) const noexcept { reporter_->report(what); }
    const std::shared_ptr<const ViolationReporter> &reporter() const { return reporter_; }

    PluginRegistry &plugins() { return plugins_; }
    FormatRegistry &formats() { return formats_; }
    HandleRegistry &handles() { return handles_; }
    PlaneBuffers &planeBuffers() { return planeBuffers_; }
    LiveCounts &counts() { return counts_; }
    FaceSlots &faces() { return faces_; }
    int defaultThreads() const { return defaultThreads_; }

    // A plugin's call that ran out of memory returns null (there is no
    // exception across the interface); the frame it was making then fails
    // as out of memory. The count tells whether one did while it was made.
    void noteAllocationFailure() noexcept { allocationFailures_.fetch_add(1, std::memory_order_relaxed); }
    uint64_t allocationFailures() const noexcept { return allocationFailures_.load(std::memory_order_relaxed); }

    Counters counters() const;

private:
    // Plugins are destroyed last: the libraries stay loaded while anything
    // else of the core may still call into them.
    PluginRegistry plugins_;
    std::shared_ptr<const ViolationReporter> reporter_;
    FormatRegistry formats_;
    HandleRegistry handles_;
    PlaneBuffers planeBuffers_;
    LiveCounts counts_;
    FaceSlots faces_;
    int defaultThreads_;
    std::atomic<uint64_t> allocationFailures_{0};
};

}  // namespace lisselmark::host::detail

#endif
