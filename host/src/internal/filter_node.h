// A node made by a plugin's filter: runs the frame request protocol against
// the filter's callbacks, which an API face supplies as a FilterBody.
#ifndef LISSELMARK_HOST_INTERNAL_FILTER_NODE_H
#define LISSELMARK_HOST_INTERNAL_FILTER_NODE_H

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/handles.h"
#include "internal/node.h"

namespace lisselmark::host::detail {

enum class FilterMode { Parallel, ParallelRequests, Unordered, Serial };
enum class Activation { Initial, AllFramesReady, Error };

class FilterNode;

// The state of one output frame while its filter works on it.
class FrameContext {
public:
    FrameContext(FilterNode &filter, int n) : filter_(filter), n_(n) {}

    FilterNode &filter() const { return filter_; }
    int frameNumber() const { return n_; }
    Activation reason() const { return reason_; }

    // Asks for frame n of `node` (only at Initial). Numbers past the end mean
    // the last frame.
    void request(const NodePtr &node, int n, const char *op);
    // A requested frame, at AllFramesReady; null (after a violation) when it
    // was not requested.
    FramePtr fetch(const Node &node, int n, const char *op) const;
    void setError(std::string message);

    // The filter's own per-frame pointer, kept between activations.
    void *frameData = nullptr;

private:
    friend class FilterNode;
    using Key = std::pair<const Node *, int>;

    FilterNode &filter_;
    int n_;
    Activation reason_ = Activation::Initial;
    std::vector<std::pair<NodePtr, int>> requests_;
    std::map<Key, FramePtr> ready_;
    std::optional<std::string> error_;
};

// The filter's callbacks as an API face presents them.
class FilterBody {
public:
    virtual ~FilterBody() = default;
    // One activation; returns the frame reference the filter hands back (or null).
    virtual FrameRefHandle *getFrame(int n, Activation reason, FrameContext &ctx) = 0;
    // The filter's free callback, called once when the node goes.
    virtual void release() = 0;
};

class FilterNode : public Node {
public:
    FilterNode(std::shared_ptr<CoreState> core, std::string name, FilterMode mode);
    ~FilterNode() override;

    FilterMode mode() const { return mode_; }

    // Init runs between these two; setVideoInfo is allowed only then.
    void beginInit() { initializing_ = true; }
    void endInit() { initializing_ = false; }
    bool initializing() const { return initializing_; }
    bool hasVideoInfo() const { return hasVideoInfo_; }
    void declareVideoInfo(const VideoInfo &vi);

    // From now on the node owns the filter and frees it when it goes.
    void attach(std::unique_ptr<FilterBody> body);

protected:
    // Fails as out of memory when a call of the filter's ran out meanwhile.
    FrameResult produce(int n) override;

private:
    // The activations of the filter for frame n and the frames it asks for.
    FrameResult produceThroughFilter(int n);
    FrameRefHandle *activate(int n, Activation reason, FrameContext &ctx);
    // Takes over a frame handed back by the filter and checks it.
    FrameResult accept(FrameRefHandle *handle, int n);
    FrameResult violation(const std::string &what);

    FilterMode mode_;
    std::mutex serialMutex_;
    std::unique_ptr<FilterBody> body_;
    bool initializing_ = false;
    bool hasVideoInfo_ = false;
};

}  // namespace lisselmark::host::detail

#endif
