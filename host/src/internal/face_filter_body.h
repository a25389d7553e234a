// A filter made through a face: its callbacks, called with that face's table.
// The face's traits give `GetFrame` and `Free` (its callback types), `Frame`,
// `FrameContext` and `Core` (its table types), `activation(Activation)` (its
// constant for a reason), `instanceArg(void *&)` (how the instance pointer is
// passed to getFrame) and `table()`.
#ifndef LISSELMARK_HOST_INTERNAL_FACE_FILTER_BODY_H
#define LISSELMARK_HOST_INTERNAL_FACE_FILTER_BODY_H

#include "internal/core_state.h"
#include "internal/filter_node.h"
#include "internal/handles.h"

namespace lisselmark::host::detail {

template <class Face>
class FaceFilterBody : public FilterBody {
public:
    using GetFrame = typename Face::GetFrame;
    using Free = typename Face::Free;

    FaceFilterBody(CoreState &core, GetFrame getFrame, Free free, void *instanceData)
        : core_(core), getFrame_(getFrame), free_(free), instanceData_(instanceData) {}

    FrameRefHandle *getFrame(int n, Activation reason, FrameContext &ctx) override {
        const auto *f = getFrame_(n, Face::activation(reason), Face::instanceArg(instanceData_), &ctx.frameData,
                                  reinterpret_cast<typename Face::FrameContext *>(&ctx), core(), Face::table());
        return reinterpret_cast<FrameRefHandle *>(const_cast<typename Face::Frame *>(f));
    }

    void release() override {
        if (free_) free_(instanceData_, core(), Face::table());
    }

private:
    typename Face::Core *core() { return reinterpret_cast<typename Face::Core *>(&core_); }

    CoreState &core_;
    GetFrame getFrame_;
    Free free_;
    void *instanceData_;
};

}  // namespace lisselmark::host::detail

#endif
