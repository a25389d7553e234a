/*
 * Creates a filter from the host's argument map. filterCreate sets up two node holds and runs
 * createFilter, which reads and checks the arguments, picks the frame routine, builds the weight
 * tables and hands a finished instance to the host. A failed check comes back as text and becomes
 * an error on the output map; the holds free whatever nodes were not handed over.
 */
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "plugin/arguments.h"
#include "plugin/callbacks.h"
#include "plugin/filter_instance.h"
#include "plugin/frame_routines.h"

namespace lisselmark {

namespace {

// The argument map as the checks read it.
class ArgumentMap {
public:
    ArgumentMap(const VSMap* map, const VSAPI* vsapi) : map_(map), vsapi_(vsapi) {}

    bool getInt(const char* key, int index, std::int64_t& value) const {
        int error = 0;
        const std::int64_t v = vsapi_->propGetInt(map_, key, index, &error);
        // The caller's value stays untouched when the argument is missing, which lets
        // readScalarArguments carry the previous plane's value forward.
        if (error) return false;
        value = v;
        return true;
    }
    bool getFloat(const char* key, int index, double& value) const {
        int error = 0;
        const double v = vsapi_->propGetFloat(map_, key, index, &error);
        if (error) return false;
        value = v;
        return true;
    }
    int numElements(const char* key) const { return vsapi_->propNumElements(map_, key); }
    std::int64_t getIntRequired(const char* key, int index) const {
        // No error pointer, so the element must exist: call this only with an index below
        // numElements.
        return vsapi_->propGetInt(map_, key, index, nullptr);
    }

private:
    const VSMap* map_;
    const VSAPI* vsapi_;
};

// Holds a node reference until it is released or handed on.
class NodeHold {
public:
    explicit NodeHold(const VSAPI* vsapi) : vsapi_(vsapi) {}
    // A copy would free the same reference twice.
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;
    ~NodeHold() {
        if (node_) vsapi_->freeNode(node_);
    }
    // Takes over the reference passed in and frees the one held before.
    void reset(VSNodeRef* node) {
        if (node_) vsapi_->freeNode(node_);
        node_ = node;
    }
    VSNodeRef* get() const { return node_; }
    // Gives up ownership without freeing; the hold is empty afterwards and its destructor does
    // nothing.
    VSNodeRef* release() { return std::exchange(node_, nullptr); }

private:
    const VSAPI* vsapi_;
    VSNodeRef* node_ = nullptr;
};

// The format fields keep their zeros when the format varies, and checkSourceClip rejects such a
// clip before reading them.
ClipFacts factsOf(const VSVideoInfo* vi) {
    ClipFacts facts;
    facts.constantFormat = vi->format != nullptr;
    if (vi->format) {
        facts.sampleType = vi->format->sampleType;
        facts.bitsPerSample = vi->format->bitsPerSample;
        facts.subSamplingW = vi->format->subSamplingW;
        facts.subSamplingH = vi->format->subSamplingH;
        facts.numPlanes = vi->format->numPlanes;
    }
    facts.width = vi->width;
    facts.height = vi->height;
    facts.numFrames = vi->numFrames;
    return facts;
}

// Runs the creation steps; returns the error message, or an empty string
// once the filter has been handed to the host. Node references still held
// in `clip` and `pp` on return are released by the caller's holds.
std::string createFilter(const VSMap* in, VSMap* out, VSCore* core, const VSAPI* vsapi, NodeHold& clip,
                         NodeHold& pp) {
    const ArgumentMap args(in, vsapi);
    ScalarArguments scalars;
    // Comes before any node is fetched, so a bad number is reported ahead of a bad clip.
    if (const char* error = readScalarArguments(args, scalars)) return error;

    clip.reset(vsapi->propGetNode(in, "clip", 0, nullptr));
    // The video info belongs to the node and stays valid only while a reference to it is held.
    const VSVideoInfo* vi = vsapi->getVideoInfo(clip.get());
    const ClipFacts source = factsOf(vi);
    std::string error;
    if (!checkSourceClip(source, scalars.diameter, error)) return error;

    FilterInstance local;
    if (const char* planesError = readPlanes(args, source.numPlanes, local.process)) return planesError;

    int ppMissing = 0;
    VSNodeRef* ppNode = vsapi->propGetNode(in, "ppclip", 0, &ppMissing);
    // Without a ppclip the source serves as its own reference clip. It gets a second reference, so
    // both holds, and later both instance fields, can be released alike.
    pp.reset(ppMissing ? vsapi->cloneNodeRef(clip.get()) : ppNode);
    const VSVideoInfo* ppVi = vsapi->getVideoInfo(pp.get());
    // Formats are compared by pointer, since the host keeps one object for each format.
    if (const char* ppError = checkPreprocessedClip(source, factsOf(ppVi), ppVi->format == vi->format))
        return ppError;

    local.processFrame = chooseFrameRoutine(source.bitsPerSample, scalars.resType, scalars.d2);
    if (!local.processFrame)
        return "Lisselmark: restype " + std::to_string(scalars.resType) + " is not available in this build.";

    local.vi = vi;
    for (int i = 0; i < 3; ++i) {
        local.diameter[i] = scalars.diameter[i];
        local.sDev[i] = scalars.sdev[i];
        local.cs[i] = scalars.cs[i];
    }
    local.d2 = scalars.d2;
    local.kernS = scalars.kernS;
    local.kernI = scalars.kernI;
    local.resType = scalars.resType;
    // Largest sample value of an integer clip: 255 for 8 bits, 1023 for 10, 65535 for 16.
    local.peak = static_cast<std::int32_t>((std::int64_t{1} << source.bitsPerSample) - 1);
    // idev is given on the 8-bit scale and stretched to the clip's range: 7.0 stays 7.0 at 8 bits
    // and becomes 7.0 * 65535 / 255 = 1799 at 16.
    for (int i = 0; i < 3; ++i) local.iDev[i] = scalars.idev[i] * local.peak / 255.0;

    // Reads the selected planes, diameters, deviations, kernels and peak from the record, so it
    // must follow all the assignments above.
    buildWeightTables(local);

    // This allocation may throw, so it happens while the holds still own both nodes. Once they are
    // released, only the instance refers to them, and it goes straight to the host.
    auto instance = std::make_unique<FilterInstance>(std::move(local));
    instance->node = clip.release();
    instance->ppNode = pp.release();
    vsapi->createFilter(in, out, "Lisselmark", filterInit, filterGetFrame, filterFree, fmParallel, 0,
                        instance.release(), core);
    return std::string();
}

}  // namespace

void VS_CC filterCreate(const VSMap* in, VSMap* out, void*, VSCore* core, const VSAPI* vsapi) noexcept {
    // Declared outside the try block so that the nodes are freed on every way out, after any error
    // has been set.
    NodeHold clip(vsapi);
    NodeHold pp(vsapi);
    try {
        const std::string error = createFilter(in, out, core, vsapi, clip, pp);
        // An empty string means success, so each failure must return a non-empty message.
        if (!error.empty()) vsapi->setError(out, error.c_str());
    } catch (const std::bad_alloc&) {
        vsapi->setError(out, messages::kOutOfMemory);
    } catch (...) {
        // No exception may leave this callback: it is noexcept, and one escaping would terminate
        // the host process.
        vsapi->setError(out, messages::kUnexpected);
    }
}

}  // namespace lisselmark
