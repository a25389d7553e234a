// Filter creation and the frame request operations of the API 3 table.
#include <algorithm>
#include <cstring>
#include <memory>

#include "api3/api3_functions.h"
#include "api3/api3_support.h"
#include "internal/face_filter_body.h"

namespace lisselmark::host::api3 {

namespace {

using detail::Activation;
using detail::FilterMode;

// Returns false for an unknown constant and leaves *mode unset, so the caller must not read it
// then.
bool filterModeOf(int constant, FilterMode *mode) {
    switch (constant) {
    case fmParallel: *mode = FilterMode::Parallel; return true;
    case fmParallelRequests: *mode = FilterMode::ParallelRequests; return true;
    case fmUnordered: *mode = FilterMode::Unordered; return true;
    case fmSerial: *mode = FilterMode::Serial; return true;
    default: return false;
    }
}

int activationConstant(Activation reason) {
    switch (reason) {
    case Activation::Initial: return arInitial;
    case Activation::AllFramesReady: return arAllFramesReady;
    case Activation::Error: return arError;
    }
    // Reached only by a value outside the three enumerators, which is passed on as an error.
    return arError;
}

// What a filter made through this face is called with.
struct FilterFace {
    using GetFrame = VSFilterGetFrame;
    using Free = VSFilterFree;
    using Frame = VSFrameRef;
    using FrameContext = VSFrameContext;
    using Core = VSCore;
    static int activation(Activation reason) { return activationConstant(reason); }
    // Takes data by reference so that the address is that of the caller's own variable; a filter
    // function can then replace its instance pointer through it.
    static void **instanceArg(void *&data) { return &data; }
    static const VSAPI *table() { return api3::table(); }
};

using Api3Filter = detail::FaceFilterBody<FilterFace>;

// Checks what init declares; false after reporting.
bool checkVideoInfo(CoreState &core, const VSVideoInfo &vi, VideoInfo *out) {
    const Format *format = nullptr;
    // A null vi.format is accepted and stays null, meaning the format varies. Only a non-null
    // format that fromVS cannot resolve is refused.
    if (vi.format && !(format = fromVS(core, vi.format, "setVideoInfo"))) return false;
    VideoInfo info;
    info.format = format;
    info.fpsNum = vi.fpsNum;
    info.fpsDen = vi.fpsDen;
    info.width = vi.width;
    info.height = vi.height;
    info.numFrames = vi.numFrames;
    info.flags = vi.flags;
    const std::string bad = detail::videoInfoProblem(info);
    if (!bad.empty()) {
        core.report("setVideoInfo: " + bad);
        return false;
    }
    *out = info;
    return true;
}

}  // namespace

// Runs the filter's init at once, on the calling thread, and puts a clip into out only if init
// succeeded and declared its video info. The node is built first because init needs it for
// setVideoInfo, but it gets its filter body last, so a failed creation never leaves a working
// filter behind.
void VS_CC createFilter(const VSMap *in, VSMap *out, const char *name, VSFilterInit init, VSFilterGetFrame getFrame,
                        VSFilterFree free, int filterMode, int /*flags*/, void *instanceData, VSCore *core) noexcept {
    static constexpr const char *op = "createFilter";
    guarded(op, [&] {
        CoreState *c = coreOf(core, op);
        MapData *inMap = liveMap(in, op);
        MapData *outMap = liveMap(out, op);
        if (!c || !inMap || !outMap) return;
        FilterMode mode;
        if (!name || !init || !getFrame) {
            c->report(std::string(op) + ": null name, init or getFrame");
            return;
        }
        if (!filterModeOf(filterMode, &mode)) {
            c->report(std::string(op) + ": unknown filter mode " + std::to_string(filterMode));
            return;
        }
        auto node = std::make_shared<FilterNode>(c->shared_from_this(), name, mode);
        // init gets its own copy of the arguments, so changes it makes to them do not reach the
        // caller's map.
        MapData initIn(*inMap);
        // setVideoInfo is accepted only between beginInit and endInit, so init has to run inside
        // this pair.
        node->beginInit();
        // The address of instanceData is passed, so init may store a new pointer there; free and
        // the filter body below use the updated value.
        init(toVS(&initIn), out, &instanceData, toVS(node.get()), core, table());
        node->endInit();
        const bool failed = outMap->error().has_value();
        // Skipped when init has already set an error, so that its own message is kept.
        if (!failed && !node->hasVideoInfo()) {
            c->report(std::string(op) + ": init of " + name + " did not call setVideoInfo");
            outMap->setError(std::string(name) + ": init did not set the video info");
        }
        // Asks the map again rather than using failed, because the block above may just have set
        // an error. No filter body exists yet, so the instance data has to be freed here, if a
        // free function was given.
        if (outMap->error()) {
            if (free) free(instanceData, core, table());
            return;
        }
        // From here on the filter body holds free and instanceData. This must precede the next
        // line, which moves node away and leaves it null.
        node->attach(std::make_unique<Api3Filter>(*c, getFrame, free, instanceData));
        outMap->put<detail::NodePtr>("clip", std::move(node), detail::AppendMode::Append);
    });
}

// The node pointer is cast without a lookup, so it must be the one init received. A refused call
// declares nothing: if init passes numOutputs 2 and makes no valid call, createFilter finds no
// video info and sets an error.
void VS_CC setVideoInfo(const VSVideoInfo *vi, int numOutputs, VSNode *node) noexcept {
    guarded("setVideoInfo", [&] {
        auto *filter = reinterpret_cast<FilterNode *>(node);
        if (!filter || !vi) {
            // Reported without a core, because a null node gives no way to reach one.
            detail::reportViolation(nullptr, "setVideoInfo: null video info or node");
            return;
        }
        CoreState &core = filter->core();
        if (!filter->initializing()) {
            core.report("setVideoInfo: called outside the filter's init");
            return;
        }
        if (numOutputs != 1) {
            core.report("setVideoInfo: " + std::to_string(numOutputs) + " outputs; only one is supported");
            return;
        }
        VideoInfo info;
        if (checkVideoInfo(core, *vi, &info)) filter->declareVideoInfo(info);
    });
}

void VS_CC requestFrameFilter(int n, VSNodeRef *node, VSFrameContext *frameCtx) noexcept {
    guarded("requestFrameFilter", [&] {
        NodeRefHandle *h = detail::liveNodeRef(node, "requestFrameFilter");
        FrameContext *ctx = contextOf(frameCtx, "requestFrameFilter");
        if (h && ctx) ctx->request(h->node, n, "requestFrameFilter");
    });
}

const VSFrameRef *VS_CC getFrameFilter(int n, VSNodeRef *node, VSFrameContext *frameCtx) noexcept {
    return guarded("getFrameFilter", [&]() -> const VSFrameRef * {
        return toVS(detail::fetchFrame(n, node, frameCtx, "getFrameFilter"));
    });
}

void VS_CC setFilterError(const char *errorMessage, VSFrameContext *frameCtx) noexcept {
    guarded("setFilterError", [&] { detail::setFrameError(errorMessage, frameCtx, "setFilterError"); });
}

// Produces the frame before returning, without a frame context. On success the caller owns a new
// frame reference; on failure it gets null, with the message in errorMsg if there is room.
const VSFrameRef *VS_CC getFrame(int n, VSNodeRef *node, char *errorMsg, int bufSize) noexcept {
    return guarded("getFrame", [&]() -> const VSFrameRef * {
        NodeRefHandle *h = detail::liveNodeRef(node, "getFrame");
        if (!h) return nullptr;
        detail::FrameResult r;
        // With 10 frames, n may be 0 to 9; other values become an error message and never reach
        // the node.
        if (n < 0 || n >= h->node->videoInfo().numFrames)
            r.error = "frame " + std::to_string(n) + " is out of range";
        else
            r = h->node->getFrame(n);
        if (r.frame) return toVS(h->core->handles().newFrameRef(std::move(r.frame), false));
        // bufSize must be tested before the subtraction below: a size of 0 would wrap to a huge
        // length.
        if (errorMsg && bufSize > 0) {
            // One byte is kept for the terminator: a 40-byte message and a bufSize of 16 give 15
            // bytes of text and a zero at index 15.
            const size_t len = std::min(r.error.size(), static_cast<size_t>(bufSize) - 1);
            std::memcpy(errorMsg, r.error.data(), len);
            errorMsg[len] = '\0';
        }
        return nullptr;
    });
}

}  // namespace lisselmark::host::api3
