/*
 * Translates host formats and node video info into the API 3 structs and keeps the results, so
 * that plugins can hold plain pointers to them. Each core carries one CoreFace with a mutex and
 * two maps: toVS fills both when it first meets a format, and fromVS reads the second to get back
 * to the host format. A VSFormat is therefore recognized by its address, and a copy of the struct
 * made by a plugin is rejected. videoInfoOf builds on toVS and keeps its struct on the node.
 */
#include "api3/api3_support.h"

#include <cstdio>

namespace lisselmark::host::api3 {

namespace {

struct CoreFace : detail::FaceAttachment {
    // Guards both maps, which are filled together. toTable owns the VSFormat objects, and
    // fromTable refers to the same objects by address.
    std::mutex mutex;
    std::map<const Format *, std::unique_ptr<VSFormat>> toTable;
    std::map<const VSFormat *, const Format *> fromTable;
};

CoreFace &coreFace(CoreState &core) {
    return core.faces().get<CoreFace>(detail::FaceId::Api3, [] { return std::make_unique<CoreFace>(); });
}

struct NodeFace : detail::FaceAttachment {
    VSVideoInfo vi{};
};

int colorFamilyConstant(ColorFamily family) {
    switch (family) {
    case ColorFamily::Gray: return cmGray;
    case ColorFamily::RGB: return cmRGB;
    case ColorFamily::YUV: return cmYUV;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

}  // namespace

const VSFormat *toVS(CoreState &core, const Format *format) {
    if (!format) return nullptr;
    CoreFace &face = coreFace(core);
    std::lock_guard<std::mutex> lock(face.mutex);
    // The reference creates an empty slot for a new format, which the block below fills. The
    // VSFormat sits on the heap, so its address stays the same as the map grows.
    auto &slot = face.toTable[format];
    if (!slot) {
        slot = std::make_unique<VSFormat>();
        VSFormat &f = *slot;
        f.id = format->id;
        f.colorFamily = colorFamilyConstant(format->colorFamily);
        f.sampleType = format->sampleType == SampleType::Float ? stFloat : stInteger;
        f.bitsPerSample = format->bitsPerSample;
        f.bytesPerSample = format->bytesPerSample;
        f.subSamplingW = format->subSamplingW;
        f.subSamplingH = format->subSamplingH;
        f.numPlanes = format->numPlanes;
        // snprintf cuts a name that does not fit and still ends it with a zero byte.
        std::snprintf(f.name, sizeof f.name, "%s", format->name.c_str());
        face.fromTable[slot.get()] = format;
    }
    return slot.get();
}

const Format *fromVS(CoreState &core, const VSFormat *format, const char *op) {
    if (!format) {
        core.report(std::string(op) + ": null format");
        return nullptr;
    }
    CoreFace &face = coreFace(core);
    std::unique_lock<std::mutex> lock(face.mutex);
    auto it = face.fromTable.find(format);
    if (it == face.fromTable.end()) {
        // The lock is released before reporting, because a violation handler may run then. If it
        // came back into toVS or fromVS on this thread, it would block on the mutex still held.
        lock.unlock();
        core.report(std::string(op) + ": format not obtained from this core");
        return nullptr;
    }
    return it->second;
}

const VSVideoInfo *videoInfoOf(const Node &node) {
    // The builder fills a NodeFace for the slot to keep, so later calls return the stored struct.
    // A node without a fixed format gets a null format pointer, since toVS passes null through.
    NodeFace &face = node.faceSlots().get<NodeFace>(detail::FaceId::Api3, [&node] {
        auto f = std::make_unique<NodeFace>();
        const VideoInfo &vi = node.videoInfo();
        f->vi.format = toVS(node.core(), vi.format);
        f->vi.fpsNum = vi.fpsNum;
        f->vi.fpsDen = vi.fpsDen;
        f->vi.width = vi.width;
        f->vi.height = vi.height;
        f->vi.numFrames = vi.numFrames;
        f->vi.flags = vi.flags;
        return f;
    });
    return &face.vi;
}

}  // namespace lisselmark::host::api3
