/*
 * Converts formats and video info between the host's types and the API 4 table's, and keeps the
 * converted values alive where the table returns pointers. CoreFace hangs on the core and caches
 * one VSVideoFormat per host format; NodeFace hangs on a node and holds its video info and, for a
 * filter made through this face, its dependencies. Both are created on first use. setDependencies
 * must therefore come before any videoInfoOf or dependenciesOf on the same filter, since those
 * would fill the slot with a NodeFace that has no dependencies.
 */
#include "api4/api4_support.h"

#include <map>
#include <memory>
#include <mutex>

namespace lisselmark::host::api4 {

namespace {

// The mutex guards the map, not the values. Entries are never removed or rewritten, so a pointer
// from toVS stays good after the lock is released, for as long as this attachment lives.
struct CoreFace : detail::FaceAttachment {
    std::mutex mutex;
    std::map<const Format *, std::unique_ptr<VSVideoFormat>> formats;
};

CoreFace &coreFace(CoreState &core) {
    return core.faces().get<CoreFace>(detail::FaceId::Api4, [] { return std::make_unique<CoreFace>(); });
}

struct NodeFace : detail::FaceAttachment {
    VSVideoInfo vi{};
    bool isFilter = false;  // made by this face's createVideoFilter
    std::vector<Dependency> dependencies;
};

// Copies the info once, so a NodeFace does not follow later changes to the node's own video info.
std::unique_ptr<NodeFace> makeNodeFace(const Node &node) {
    auto f = std::make_unique<NodeFace>();
    const VideoInfo &vi = node.videoInfo();
    f->vi.format = formatValue(vi.format);
    f->vi.fpsNum = vi.fpsNum;
    f->vi.fpsDen = vi.fpsDen;
    f->vi.width = vi.width;
    f->vi.height = vi.height;
    f->vi.numFrames = vi.numFrames;
    return f;
}

NodeFace &nodeFace(const Node &node) {
    return node.faceSlots().get<NodeFace>(detail::FaceId::Api4, [&node] { return makeNodeFace(node); });
}

// The inverse of colorFamilyOf; a family added to one must be added to the other, or formats stop
// surviving the round trip.
int colorFamilyConstant(ColorFamily family) {
    switch (family) {
    case ColorFamily::Gray: return cfGray;
    case ColorFamily::RGB: return cfRGB;
    case ColorFamily::YUV: return cfYUV;
    }
    return cfUndefined;
}

bool colorFamilyOf(int constant, ColorFamily *family) {
    switch (constant) {
    case cfGray: *family = ColorFamily::Gray; return true;
    case cfRGB: *family = ColorFamily::RGB; return true;
    case cfYUV: *family = ColorFamily::YUV; return true;
    default: return false;
    }
}

std::string describe(const VSVideoFormat &f) {
    return "colorFamily " + std::to_string(f.colorFamily) + ", sampleType " + std::to_string(f.sampleType) + ", " +
           std::to_string(f.bitsPerSample) + " bits, subsampling " + std::to_string(f.subSamplingW) + "/" +
           std::to_string(f.subSamplingH);
}

}  // namespace

VSVideoFormat formatValue(const Format *format) {
    VSVideoFormat f{};
    if (!format) return f;
    f.colorFamily = colorFamilyConstant(format->colorFamily);
    f.sampleType = format->sampleType == SampleType::Float ? stFloat : stInteger;
    f.bitsPerSample = format->bitsPerSample;
    f.bytesPerSample = format->bytesPerSample;
    f.subSamplingW = format->subSamplingW;
    f.subSamplingH = format->subSamplingH;
    f.numPlanes = format->numPlanes;
    return f;
}

const VSVideoFormat *toVS(CoreState &core, const Format *format) {
    if (!format) return nullptr;
    CoreFace &face = coreFace(core);
    std::lock_guard<std::mutex> lock(face.mutex);
    // Indexing inserts an empty slot the first time a format is seen, and the next line fills it;
    // later calls find the same value and return the same address.
    auto &slot = face.formats[format];
    if (!slot) slot = std::make_unique<VSVideoFormat>(formatValue(format));
    return slot.get();
}

// Looks the format up by its five describing fields, then compares the two derived ones. Each
// failure reports its own reason under op and returns null.
const Format *fromVS(CoreState &core, const VSVideoFormat *format, const char *op) {
    if (!format) {
        core.report(std::string(op) + ": null format");
        return nullptr;
    }
    if (format->colorFamily == cfUndefined) {
        core.report(std::string(op) + ": undefined format (colorFamily cfUndefined)");
        return nullptr;
    }
    ColorFamily family;
    const Format *f = nullptr;
    // family is set only when colorFamilyOf succeeds, so that test has to come first. The sample
    // type is checked too, because the choice below would turn any unknown value into Integer.
    if (colorFamilyOf(format->colorFamily, &family) &&
        (format->sampleType == stInteger || format->sampleType == stFloat))
        f = core.formats().get(family, format->sampleType == stFloat ? SampleType::Float : SampleType::Integer,
                               format->bitsPerSample, format->subSamplingW, format->subSamplingH);
    if (!f) {
        core.report(std::string(op) + ": no valid format has " + describe(*format));
        return nullptr;
    }
    // A caller that sizes buffers from these fields would disagree with the host. A 16-bit format
    // given with 1 byte per sample, for example, is refused where the host has 2.
    if (format->bytesPerSample != f->bytesPerSample || format->numPlanes != f->numPlanes) {
        core.report(std::string(op) + ": format " + f->name + " given with " + std::to_string(format->bytesPerSample) +
                    " bytes per sample and " + std::to_string(format->numPlanes) + " planes instead of " +
                    std::to_string(f->bytesPerSample) + " and " + std::to_string(f->numPlanes));
        return nullptr;
    }
    return f;
}

const VSVideoInfo *videoInfoOf(const Node &node) { return &nodeFace(node).vi; }

void setDependencies(const FilterNode &filter, std::vector<Dependency> dependencies) {
    // Made under the slot's lock, so every later reader sees the list.
    filter.faceSlots().get<NodeFace>(detail::FaceId::Api4, [&] {
        auto f = makeNodeFace(filter);
        f->isFilter = true;
        f->dependencies = std::move(dependencies);
        return f;
    });
}

// Null and an empty list differ: null means that setDependencies did not make this filter's
// NodeFace, while an empty list means that it did, with no dependencies.
const std::vector<Dependency> *dependenciesOf(const FilterNode &filter) {
    const NodeFace &face = nodeFace(filter);
    return face.isFilter ? &face.dependencies : nullptr;
}

}  // namespace lisselmark::host::api4
