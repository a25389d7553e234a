// Pulls a range of output frames of a node on worker threads and delivers
// them in order.
#ifndef LISSELMARK_HOST_INTERNAL_SCHEDULER_H
#define LISSELMARK_HOST_INTERNAL_SCHEDULER_H

#include <functional>

#include "internal/node.h"

namespace lisselmark::host::detail {

struct PullPlan {
    int first = 0;
    int count = 0;
    int threads = 1;
    int window = 0;  // frames started but not yet delivered; 0 = twice the threads
};

// Produces frames plan.first .. plan.first + plan.count - 1 of `node` and
// calls deliver(n, frame) for each in order on the calling thread. Stops at
// the first failed frame and throws FrameError for it (the frames before it
// were delivered); an exception from deliver stops the workers and is
// rethrown. Never more than `window` frames are in flight.
void pullFrames(Node &node, const PullPlan &plan, const std::function<void(int, const FramePtr &)> &deliver);

}  // namespace lisselmark::host::detail

#endif
