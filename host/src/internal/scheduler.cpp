/*
 * Produces a range of frames in parallel and hands them over in order. Workers claim ascending
 * frame numbers, produce them without the lock and park the results in a map by number. The
 * calling thread takes them out in sequence, and each one taken makes room for another to start.
 * With a single thread no workers are made and the caller produces the frames itself.
 */
#include "internal/scheduler.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "lisselmark/host/errors.h"

namespace lisselmark::host::detail {

namespace {

class Pull {
public:
    Pull(Node &node, const PullPlan &plan, int threads, int window)
        : node_(node), end_(plan.first + plan.count), window_(window), nextStart_(plan.first),
          nextDeliver_(plan.first) {
        workers_.reserve(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }

    // Setting stop_ under the mutex keeps a worker from missing it between its test and its sleep.
    // Joining waits for frames still in production, so no worker uses the node after this.
    ~Pull() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto &t : workers_) t.join();
    }

    // Waits for the next frame in order.
    FrameResult next() {
        std::unique_lock<std::mutex> lock(mutex_);
        const int n = nextDeliver_;
        ready_.wait(lock, [&] { return done_.count(n) != 0; });
        auto it = done_.find(n);
        FrameResult r = std::move(it->second);
        done_.erase(it);
        ++nextDeliver_;
        lock.unlock();
        wake_.notify_all();
        return r;
    }

private:
    void work() {
        for (;;) {
            int n;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // With a window of 4 and nextDeliver_ at 10, frames 10 to 13 may start; 14 waits
                // until next() takes 10.
                wake_.wait(lock, [&] { return stop_ || nextStart_ >= end_ || nextStart_ < nextDeliver_ + window_; });
                if (stop_ || nextStart_ >= end_) return;
                n = nextStart_++;
            }
            FrameResult r = node_.getFrame(n);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                done_.emplace(n, std::move(r));
            }
            ready_.notify_one();
        }
    }

    Node &node_;
    const int end_;
    const int window_;
    std::mutex mutex_;
    std::condition_variable wake_;   // workers: room in the window, or stop
    std::condition_variable ready_;  // the caller: a frame is done
    int nextStart_;
    int nextDeliver_;
    bool stop_ = false;
    std::map<int, FrameResult> done_;
    // Declared last, so that the members the threads use exist before the constructor starts them.
    std::vector<std::thread> workers_;
};

void deliverOrThrow(int n, FrameResult &r, const std::function<void(int, const FramePtr &)> &deliver) {
    // Tested first, since an out-of-memory result has no frame either and would end as a
    // FrameError.
    if (r.outOfMemory) throw std::bad_alloc();
    if (!r.frame) throw FrameError(n, r.error);
    deliver(n, r.frame);
    r.frame.reset();
}

}  // namespace

void pullFrames(Node &node, const PullPlan &plan, const std::function<void(int, const FramePtr &)> &deliver) {
    if (plan.count <= 0) return;
    const int threads = std::max(1, std::min(plan.threads, plan.count));
    if (threads == 1) {
        for (int n = plan.first; n < plan.first + plan.count; ++n) {
            FrameResult r = node.getFrame(n);
            deliverOrThrow(n, r, deliver);
        }
        return;
    }
    // With 4 threads, a window of 0 gives 8, and one of 2 is raised to 4, or two workers would
    // idle.
    const int window = std::max(plan.window > 0 ? plan.window : 2 * threads, threads);
    Pull pull(node, plan, threads, window);
    for (int n = plan.first; n < plan.first + plan.count; ++n) {
        FrameResult r = pull.next();
        deliverOrThrow(n, r, deliver);
    }
}

}  // namespace lisselmark::host::detail
