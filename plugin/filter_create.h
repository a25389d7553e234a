#ifndef LISSELMARK_PLUGIN_FILTER_CREATE_H
#define LISSELMARK_PLUGIN_FILTER_CREATE_H

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/isa_level.h"
#include "plugin/arguments.h"
#include "plugin/filter_instance.h"
#include "plugin/frame_routines.h"
#include "plugin/messages.h"

namespace lisselmark {

// The argument map of a create call as the checks read it.
template <class Face>
class ArgumentMap {
public:
    ArgumentMap(const typename Face::Map* map, const typename Face::Api* vsapi) : map_(map), vsapi_(vsapi) {}

    bool getInt(const char* key, int index, std::int64_t& value) const {
        int error = 0;
        const std::int64_t v = Face::getInt(vsapi_, map_, key, index, &error);
        if (error) return false;
        value = v;
        return true;
    }
    bool getFloat(const char* key, int index, double& value) const {
        int error = 0;
        const double v = Face::getFloat(vsapi_, map_, key, index, &error);
        if (error) return false;
        value = v;
        return true;
    }
    int numElements(const char* key) const { return Face::numElements(vsapi_, map_, key); }
    std::int64_t getIntRequired(const char* key, int index) const {
        return Face::getInt(vsapi_, map_, key, index, nullptr);
    }

private:
    const typename Face::Map* map_;
    const typename Face::Api* vsapi_;
};

// Holds a node reference until it is released or handed on.
template <class Face>
class NodeHold {
public:
    explicit NodeHold(const typename Face::Api* vsapi) : vsapi_(vsapi) {}
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;
    ~NodeHold() {
        if (node_) vsapi_->freeNode(node_);
    }
    void reset(typename Face::Node* node) {
        if (node_) vsapi_->freeNode(node_);
        node_ = node;
    }
    typename Face::Node* get() const { return node_; }
    typename Face::Node* release() { return std::exchange(node_, nullptr); }

private:
    const typename Face::Api* vsapi_;
    typename Face::Node* node_ = nullptr;
};

namespace detail {

// The creation error for a LISSELMARK_ISA value that names no level or a
// level that cannot run here.
inline std::string isaChoiceError(const IsaChoice& isa) {
    const bool unknown = isa.outcome == IsaChoice::Outcome::Unknown;
    std::vector<IsaLevel> levels = runnableIsaLevels();
    if (unknown) levels.assign(std::begin(kAllIsaLevels), std::end(kAllIsaLevels));
    return messages::kIsaPrefix + isa.requested + (unknown ? messages::kIsaUnknown : messages::kIsaUnavailable) +
           isaLevelNames(levels) + ".";
}

// Runs the creation steps in their order; returns the first violation's
// message, or an empty string once the filter has been handed to the host.
// References still held in `clip` and `pp` on return are released by the
// caller's holds: the clip from its first check on, both from the
// pre-processed clip's checks on.
template <class Face>
std::string createFilterSteps(const typename Face::Map* in, typename Face::Map* out, typename Face::Core* core,
                              const typename Face::Api* vsapi, NodeHold<Face>& clip, NodeHold<Face>& pp) {
    const ArgumentMap<Face> args(in, vsapi);
    FilterInstance<Face> local;
    if (const char* error = readScalarArguments(args, local)) return error;

    clip.reset(Face::getNode(vsapi, in, "clip", nullptr));
    const typename Face::VideoInfo* vi = vsapi->getVideoInfo(clip.get());
    const ClipFacts source = Face::facts(*vi);
    std::string error;
    if (!checkSourceClip(source, local.diameter, error)) return error;

    if (const char* planesError = readPlanes(args, source.numPlanes, local.process)) return planesError;

    int ppMissing = 0;
    typename Face::Node* ppNode = Face::getNode(vsapi, in, "ppclip", &ppMissing);
    pp.reset(ppMissing ? Face::cloneNode(vsapi, clip.get()) : ppNode);
    const typename Face::VideoInfo* ppVi = vsapi->getVideoInfo(pp.get());
    if (const char* ppError = checkPreprocessedClip(source, Face::facts(*ppVi), Face::sameFormat(*vi, *ppVi)))
        return ppError;

    const IsaChoice isa = chooseIsaLevelFromEnvironment();
    if (isa.outcome != IsaChoice::Outcome::Chosen) return isaChoiceError(isa);
    local.meanKernels = &meanKernelsFor(isa.level);
    local.fitKernels = &fitKernelsFor(isa.level);
    local.medianKernels = &medianKernelsFor(isa.level);
    local.processFrame = chooseFrameRoutine<Face>(sampleKindOf(source), local.resType, local.d2);

    local.vi = vi;
    local.peak = tablePeak(source);
    for (int i = 0; i < 3; ++i) local.iDev[i] = local.iDev[i] * local.peak / 255.0;  // idev as given, scaled

    buildWeightTables(local);

    auto instance = std::make_unique<FilterInstance<Face>>(std::move(local));
    instance->node = clip.release();
    instance->ppNode = pp.release();
    Face::createFilter(vsapi, in, out, core, instance.release());
    return std::string();
}

}  // namespace detail

// The create callback's work for either host interface. Never throws: every
// failure becomes exactly one error on `out`, and every node reference taken
// is released unless the filter now owns it.
template <class Face>
void createFilter(const typename Face::Map* in, typename Face::Map* out, typename Face::Core* core,
                  const typename Face::Api* vsapi) noexcept {
    NodeHold<Face> clip(vsapi);
    NodeHold<Face> pp(vsapi);
    try {
        const std::string error = detail::createFilterSteps<Face>(in, out, core, vsapi, clip, pp);
        if (!error.empty()) Face::setError(vsapi, out, error.c_str());
    } catch (const std::bad_alloc&) {
        Face::setError(vsapi, out, messages::kOutOfMemory);
    } catch (...) {
        Face::setError(vsapi, out, messages::kUnexpected);
    }
}

// Produces output frame n once both input frames are ready: unselected planes
// are copied from the source, properties come from it, and the chosen routine
// filters the rest. A failure inside the routine fails the frame request.
template <class Face>
const typename Face::Frame* produceFrame(int n, const FilterInstance<Face>* instance,
                                         typename Face::FrameContext* frameCtx, typename Face::Core* core,
                                         const typename Face::Api* vsapi) noexcept {
    using Frame = typename Face::Frame;
    const Frame* src = vsapi->getFrameFilter(n, instance->node, frameCtx);
    const Frame* pp = vsapi->getFrameFilter(n, instance->ppNode, frameCtx);
    const Frame* planeSrc[3];
    for (int i = 0; i < 3; ++i) planeSrc[i] = instance->process[i] ? nullptr : src;
    const int planes[3] = {0, 1, 2};
    Frame* dst = vsapi->newVideoFrame2(Face::format(*instance->vi), instance->vi->width, instance->vi->height, planeSrc,
                                       planes, src, core);
    // A host may give no frame when its memory runs out, and only scratch
    // allocation can fail inside the routine: either is reported rather than
    // a half-filtered frame returned.
    bool filtered = false;
    if (dst) {
        try {
            instance->processFrame(src, pp, dst, instance, vsapi);
            filtered = true;
        } catch (...) {
        }
    }
    vsapi->freeFrame(src);
    vsapi->freeFrame(pp);
    if (filtered) return dst;
    if (dst) vsapi->freeFrame(dst);
    vsapi->setFilterError(messages::kFrameOutOfMemory, frameCtx);
    return nullptr;
}

// The frame callback's work: the first call for frame n asks for frame n of
// both clips, the call once they are ready produces the output frame, and any
// other call gives nothing.
template <class Face>
const typename Face::Frame* getFrame(int n, int activationReason, const FilterInstance<Face>* instance,
                                     typename Face::FrameContext* frameCtx, typename Face::Core* core,
                                     const typename Face::Api* vsapi) noexcept {
    if (activationReason == Face::kInitial) {
        vsapi->requestFrameFilter(n, instance->node, frameCtx);
        vsapi->requestFrameFilter(n, instance->ppNode, frameCtx);
        return nullptr;
    }
    if (activationReason != Face::kAllFramesReady) return nullptr;
    return produceFrame<Face>(n, instance, frameCtx, core, vsapi);
}

// Releases the record with its tables, then both node references: nothing
// may read vi, which the node owns, once the node is gone.
template <class Face>
void freeFilter(FilterInstance<Face>* instance, const typename Face::Api* vsapi) noexcept {
    typename Face::Node* node = instance->node;
    typename Face::Node* ppNode = instance->ppNode;
    delete instance;
    vsapi->freeNode(node);
    vsapi->freeNode(ppNode);
}

}  // namespace lisselmark

#endif
