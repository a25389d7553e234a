// The filter's view of the version 4 host interface.
#ifndef LISSELMARK_PLUGIN_API4_FACE_H
#define LISSELMARK_PLUGIN_API4_FACE_H

#include <cstdint>

#include <VapourSynth4.h>

#include "plugin/arguments.h"
#include "plugin/filter_instance.h"

namespace lisselmark::api4 {

// Counterpart of the version 3 adapter with the same member names, which is what the shared
// templates rely on: a member added or changed here must match there. The main difference is that
// the format is a value inside VSVideoInfo, not a pointer that may be null.
struct Face {
    // The frame callback's activation reasons the filter answers.
    static constexpr int kInitial = arInitial;
    // Any reason other than this and kInitial makes getFrame return null without touching a frame.
    static constexpr int kAllFramesReady = arAllFramesReady;

    using Node = VSNode;
    using Frame = VSFrame;
    using VideoInfo = VSVideoInfo;
    using Api = VSAPI;
    using Map = VSMap;
    using Core = VSCore;
    using FrameContext = VSFrameContext;

    // Meaningful for a constant format only; an undefined one has no planes to count.
    static int numPlanes(const VSVideoInfo& vi) { return vi.format.numPlanes; }
    // Points into vi itself, so the result is valid only as long as vi is, which in turn lives as
    // long as its node.
    static const VSVideoFormat* format(const VSVideoInfo& vi) { return &vi.format; }
    // Formats are values here: equal when every defining field is.
    static bool sameFormat(const VSVideoInfo& a, const VSVideoInfo& b) {
        // The plane count and bytes per sample need no comparison, as they follow from these
        // fields: gray and YUV, for example, already differ in colorFamily.
        return a.format.colorFamily == b.format.colorFamily && a.format.sampleType == b.format.sampleType &&
               a.format.bitsPerSample == b.format.bitsPerSample && a.format.subSamplingW == b.format.subSamplingW &&
               a.format.subSamplingH == b.format.subSamplingH;
    }

    // Gives the same facts as the version 3 adapter, so that both interfaces refuse the same clips
    // with the same messages.
    static ClipFacts facts(const VSVideoInfo& vi) {
        ClipFacts facts;
        // There is no null format to test here; a varying format is marked by the undefined color
        // family.
        facts.constantFormat = vi.format.colorFamily != cfUndefined;
        if (facts.constantFormat) {
            facts.sampleType = vi.format.sampleType;
            facts.bitsPerSample = vi.format.bitsPerSample;
            facts.subSamplingW = vi.format.subSamplingW;
            facts.subSamplingH = vi.format.subSamplingH;
            facts.numPlanes = vi.format.numPlanes;
        }
        facts.width = vi.width;
        facts.height = vi.height;
        facts.numFrames = vi.numFrames;
        return facts;
    }

    // On failure the host sets error to nonzero and the returned number means nothing, so callers
    // that pass a pointer must test it first.
    static std::int64_t getInt(const VSAPI* api, const VSMap* map, const char* key, int index, int* error) {
        return api->mapGetInt(map, key, index, error);
    }
    static double getFloat(const VSAPI* api, const VSMap* map, const char* key, int index, int* error) {
        return api->mapGetFloat(map, key, index, error);
    }
    // Index 0 is enough because both clip arguments take a single node. The reference returned
    // belongs to the caller.
    static VSNode* getNode(const VSAPI* api, const VSMap* map, const char* key, int* error) {
        return api->mapGetNode(map, key, 0, error);
    }
    // Gives -1 for a missing key, so callers must test for less than 1 rather than for 0.
    static int numElements(const VSAPI* api, const VSMap* map, const char* key) {
        return api->mapNumElements(map, key);
    }
    static void setError(const VSAPI* api, VSMap* map, const char* message) { api->mapSetError(map, message); }
    // Returns the same node with its count raised; every such call needs its own freeNode.
    static VSNode* cloneNode(const VSAPI* api, VSNode* node) { return api->addNodeRef(node); }

    // Hands the instance to the host (defined with the callbacks).
    static void createFilter(const VSAPI* api, const VSMap* in, VSMap* out, VSCore* core,
                             FilterInstance<Face>* instance);
};

}  // namespace lisselmark::api4

#endif
