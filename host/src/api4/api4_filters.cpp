// Filter creation and the frame request operations of the API 4 table.
#include <memory>
#include <string>
#include <vector>

#include "api4/api4_functions.h"
#include "api4/api4_support.h"
#include "internal/face_filter_body.h"

namespace lisselmark::host::api4 {

namespace {

using detail::Activation;
using detail::FilterMode;

// Returns false for an unknown constant and leaves *mode unwritten. The one pair whose names
// differ is fmFrameState, which becomes Serial.
bool filterModeOf(int constant, FilterMode *mode) {
    switch (constant) {
    case fmParallel: *mode = FilterMode::Parallel; return true;
    case fmParallelRequests: *mode = FilterMode::ParallelRequests; return true;
    case fmUnordered: *mode = FilterMode::Unordered; return true;
    case fmFrameState: *mode = FilterMode::Serial; return true;
    default: return false;
    }
}

// The pattern comes from a plugin as a plain int, so it is checked here before it is stored. Later
// code only has to tell rpStrictSpatial from the other two.
bool isRequestPattern(int constant) {
    return constant == rpGeneral || constant == rpNoFrameReuse || constant == rpStrictSpatial;
}

int activationConstant(Activation reason) {
    switch (reason) {
    case Activation::Initial: return arInitial;
    case Activation::AllFramesReady: return arAllFramesReady;
    case Activation::Error: return arError;
    }
    // Reached only for a value outside the enumerators. Such a value is presented to the filter as
    // an error activation.
    return arError;
}

// What a filter made through this face is called with.
struct FilterFace {
    using GetFrame = VSFilterGetFrame;
    using Free = VSFilterFree;
    using Frame = VSFrame;
    using FrameContext = VSFrameContext;
    using Core = VSCore;
    static int activation(Activation reason) { return activationConstant(reason); }
    // API 4 callbacks receive the instance pointer itself, so the reference is only read here.
    static void *instanceArg(void *&data) { return data; }
    static const VSAPI *table() { return api4::table(); }
};

using Api4Filter = detail::FaceFilterBody<FilterFace>;

// The host's video info for the declared one; false after reporting.
bool toVideoInfo(CoreState &core, const VSVideoInfo &vi, VideoInfo *out, const char *op) {
    const Format *format = nullptr;
    // cfUndefined declares a clip of variable format, which is valid and leaves format null. For
    // any other family fromVS runs inside the condition, and null from it means a problem that has
    // already been reported.
    if (vi.format.colorFamily != cfUndefined && !(format = fromVS(core, &vi.format, op))) return false;
    out->format = format;
    out->fpsNum = vi.fpsNum;
    out->fpsDen = vi.fpsDen;
    out->width = vi.width;
    out->height = vi.height;
    out->numFrames = vi.numFrames;
    // An empty string from videoInfoProblem means the info is acceptable. *out is already filled
    // by this point, so after a false result its contents must not be used.
    const std::string bad = detail::videoInfoProblem(*out);
    if (!bad.empty()) {
        core.report(std::string(op) + ": " + bad);
        return false;
    }
    return true;
}

// The declared dependencies; false after reporting.
bool toDependencies(CoreState &core, const char *name, const VSFilterDependency *dependencies, int numDeps,
                    int numFrames, std::vector<Dependency> *out, const char *op) {
    // No dependencies with a null list is fine, as for a source filter. A count of 2 with a null
    // list, or a count of -1, is refused before the loop can read the list.
    if (numDeps < 0 || (numDeps > 0 && !dependencies)) {
        core.report(std::string(op) + ": " + name + " declares " + std::to_string(numDeps) + " dependencies" +
                    (dependencies ? "" : " and no list"));
        return false;
    }
    for (int i = 0; i < numDeps; ++i) {
        NodeRefHandle *h = detail::liveNodeRef(dependencies[i].source, op);
        // liveNodeRef has been given op for its report, so nothing is added here. Entries already
        // appended stay in *out on this and the other failures in the loop, and the caller
        // discards the vector.
        if (!h) return false;
        const int pattern = dependencies[i].requestPattern;
        if (!isRequestPattern(pattern)) {
            core.report(std::string(op) + ": dependency " + std::to_string(i) + " of " + name +
                        " has the unknown request pattern " + std::to_string(pattern));
            return false;
        }
        // Frame n of a strict spatial source exists for every output frame n.
        const int sourceFrames = h->node->videoInfo().numFrames;
        // With 100 output frames, a strict spatial source of 90 frames is refused because output
        // frame 90 would have no counterpart. A source of 120 frames is accepted, and its extra
        // frames are simply never needed.
        if (pattern == rpStrictSpatial && sourceFrames < numFrames) {
            core.report(std::string(op) + ": " + name + " has " + std::to_string(numFrames) +
                        " frames but its strict spatial dependency " + std::to_string(i) + " only " +
                        std::to_string(sourceFrames));
            return false;
        }
        // Storing the node pointer rather than the handle lets the filter keep its source after
        // the plugin frees its own reference.
        out->push_back({h->node, pattern});
    }
    return true;
}

// Whether the filter may request frame n of `node` now: only its declared
// dependencies, and of a strict spatial one only the output frame's number.
bool dependencyAllows(const FrameContext &ctx, const Node &node, int n, const char *op) {
    const FilterNode &filter = ctx.filter();
    const std::vector<Dependency> *deps = dependenciesOf(filter);
    // The list is null for a filter that never went through setDependencies, which is a different
    // case from an empty list. With an empty list the loop finds nothing and the request is
    // refused as undeclared.
    if (!deps) {
        filter.core().report(std::string(op) + ": " + filter.name() + " was not made through this interface");
        return false;
    }
    bool listed = false;
    bool general = false;
    for (const Dependency &d : *deps) {
        // Nodes are compared by identity, not by handle, so a request through a cloned reference
        // still matches the declared dependency.
        if (d.node.get() != &node) continue;
        listed = true;
        // A node may be listed more than once, and the most permissive entry wins. If it appears
        // as rpStrictSpatial and again as rpGeneral, frames of any number may be requested. This
        // is why the loop does not stop at the first match.
        general = general || d.requestPattern != rpStrictSpatial;
    }
    if (!listed) {
        filter.core().report(std::string(op) + ": " + filter.name() + " requested frame " + std::to_string(n) + " of " +
                             node.name() + ", which is not among its dependencies");
        return false;
    }
    // For output frame 10, a source declared only as strict spatial may be asked for frame 10, but
    // a request for frame 9 is refused.
    if (!general && n != ctx.frameNumber()) {
        filter.core().report(std::string(op) + ": " + filter.name() + " requested frame " + std::to_string(n) +
                             " of its strict spatial dependency " + node.name() + " for output frame " +
                             std::to_string(ctx.frameNumber()));
        return false;
    }
    return true;
}

}  // namespace

void VS_CC createVideoFilter(VSMap *out, const char *name, const VSVideoInfo *vi, VSFilterGetFrame getFrame,
                             VSFilterFree free, int filterMode, const VSFilterDependency *dependencies, int numDeps,
                             void *instanceData, VSCore *core) noexcept {
    static constexpr const char *op = "createVideoFilter";
    guarded(op, [&] {
        CoreState *c = coreOf(core, op);
        MapData *outMap = liveMap(out, op);
        // Both pointers are needed from here on: fail reports through outMap, and every later
        // check reports through c.
        if (!c || !outMap) return;
        // Reached only when a violation handler returned: the call fails and
        // the instance goes back to the plugin.
        auto fail = [&] {
            // name may be null here, because a null name is itself one of the reasons for refusal.
            // Adding a null char pointer to a std::string would be undefined behavior.
            outMap->setError(std::string(op) + ": " + (name ? name : "the filter") + " was refused");
            if (free) free(instanceData, core, table());
        };
        // free is not in this test because it is optional, and fail checks it before calling it.
        if (!name || !vi || !getFrame) {
            c->report(std::string(op) + ": null name, video info or getFrame");
            return fail();
        }
        FilterMode mode;
        if (!filterModeOf(filterMode, &mode)) {
            c->report(std::string(op) + ": unknown filter mode " + std::to_string(filterMode));
            return fail();
        }
        VideoInfo info;
        std::vector<Dependency> deps;
        // The order is fixed: toVideoInfo fills info.numFrames, which toDependencies compares with
        // the strict spatial sources. The || also makes sure that deps is not built from a
        // rejected info.
        if (!toVideoInfo(*c, *vi, &info, op) ||
            !toDependencies(*c, name, dependencies, numDeps, info.numFrames, &deps, op))
            return fail();
        // The node is given a shared pointer to the core, which is why c->shared_from_this() is
        // used and not the raw pointer.
        auto node = std::make_shared<FilterNode>(c->shared_from_this(), name, mode);
        node->declareVideoInfo(info);
        setDependencies(*node, std::move(deps));
        // Attached only after the last refusal. Until here fail hands instanceData back through
        // free, and from here the filter body holds both, so a new check that calls fail must go
        // above this line or the instance could be freed twice.
        node->attach(std::make_unique<Api4Filter>(*c, getFrame, free, instanceData));
        // Append keeps whatever is already stored under "clip", so creating several filters into
        // the same map adds one entry for each.
        outMap->put<NodePtr>("clip", std::move(node), detail::AppendMode::Append);
    });
}

void VS_CC requestFrameFilter(int n, VSNode *node, VSFrameContext *frameCtx) noexcept {
    static constexpr const char *op = "requestFrameFilter";
    guarded(op, [&] {
        NodeRefHandle *h = detail::liveNodeRef(node, op);
        FrameContext *ctx = detail::contextOf(frameCtx, op);
        if (!h || !ctx) return;
        // A request at the wrong time is the context's to report.
        if (ctx->reason() == Activation::Initial && !dependencyAllows(*ctx, *h->node, n, op)) return;
        // The node pointer is passed on, not the plugin's handle, so the request does not depend
        // on that handle afterwards.
        ctx->request(h->node, n, op);
    });
}

const VSFrame *VS_CC getFrameFilter(int n, VSNode *node, VSFrameContext *frameCtx) noexcept {
    // No dependency check is made at this point, and the plugin's handles go to fetchFrame as they
    // came. The explicit return type makes the result the const frame type that the table
    // requires.
    return guarded("getFrameFilter",
                   [&]() -> const VSFrame * { return toVS(detail::fetchFrame(n, node, frameCtx, "getFrameFilter")); });
}

void VS_CC setFilterError(const char *errorMessage, VSFrameContext *frameCtx) noexcept {
    guarded("setFilterError", [&] { detail::setFrameError(errorMessage, frameCtx, "setFilterError"); });
}

}  // namespace lisselmark::host::api4
