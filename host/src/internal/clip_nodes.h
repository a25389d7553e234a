// Nodes whose frames come from the caller: held in memory or produced on
// demand by a callback.
#ifndef LISSELMARK_HOST_INTERNAL_CLIP_NODES_H
#define LISSELMARK_HOST_INTERNAL_CLIP_NODES_H

#include <functional>
#include <mutex>
#include <vector>

#include "internal/node.h"

namespace lisselmark::host::detail {

class MemoryClipNode : public Node {
public:
    // The frames are sealed and must fit `vi`.
    MemoryClipNode(std::shared_ptr<CoreState> core, const VideoInfo &vi, std::vector<FramePtr> frames);

protected:
    FrameResult produce(int n) override;

private:
    std::vector<FramePtr> frames_;
};

class SourceClipNode : public Node {
public:
    using Producer = std::function<FramePtr(int n)>;
    SourceClipNode(std::shared_ptr<CoreState> core, const VideoInfo &vi, Producer producer);

protected:
    // Calls the producer under a lock and checks what it gave.
    FrameResult produce(int n) override;

private:
    std::mutex mutex_;
    Producer producer_;
};

}  // namespace lisselmark::host::detail

#endif
