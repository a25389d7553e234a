// A node of the filter graph: something that produces the frames of a clip.
#ifndef LISSELMARK_HOST_INTERNAL_NODE_H
#define LISSELMARK_HOST_INTERNAL_NODE_H

#include <memory>
#include <string>

#include "internal/face_slots.h"
#include "internal/pointers.h"
#include "lisselmark/host/format.h"

namespace lisselmark::host::detail {

// A produced frame, or the message of why there is none.
struct FrameResult {
    FramePtr frame;
    std::string error;
    bool outOfMemory = false;  // the frame failed because memory ran out
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node(std::shared_ptr<CoreState> core, std::string name);
    virtual ~Node();
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    const std::string &name() const { return name_; }
    const VideoInfo &videoInfo() const { return vi_; }
    CoreState &core() const { return *core_; }
    const std::shared_ptr<CoreState> &coreShared() const { return core_; }
    FaceSlots &faceSlots() const { return faceSlots_; }

    // Frame n (0 <= n < numFrames), made on the calling thread. Never throws:
    // failures come back as the result's error.
    FrameResult getFrame(int n) noexcept;

protected:
    virtual FrameResult produce(int n) = 0;
    void setVideoInfo(const VideoInfo &vi) { vi_ = vi; }

private:
    std::shared_ptr<CoreState> core_;
    std::string name_;
    VideoInfo vi_;
    mutable FaceSlots faceSlots_;
};

// A frame that failed because memory ran out.
FrameResult outOfMemory();

// Checks a frame against the clip's declared format and size. Returns an
// empty string when it fits, else what differs.
std::string frameMismatch(const VideoInfo &vi, const FrameData &frame);

}  // namespace lisselmark::host::detail

#endif
