// The filter's view of the version 3 host interface.
#ifndef LISSELMARK_PLUGIN_API3_FACE_H
#define LISSELMARK_PLUGIN_API3_FACE_H

#include <cstdint>

#include <VapourSynth.h>

#include "plugin/arguments.h"
#include "plugin/filter_instance.h"

namespace lisselmark::api3 {

// Stateless adapter that the creation and frame templates take as their Face parameter, so that
// one body serves both host interfaces. Only what differs between the interfaces goes through it;
// calls with the same name in both, such as getVideoInfo and freeNode, are made directly on Api.
struct Face {
    // The frame callback's activation reasons the filter answers.
    static constexpr int kInitial = arInitial;
    // Reported once the frames requested during the kInitial call are available; only then may
    // they be fetched.
    static constexpr int kAllFramesReady = arAllFramesReady;

    using Node = VSNodeRef;
    using Frame = VSFrameRef;
    using VideoInfo = VSVideoInfo;
    using Api = VSAPI;
    using Map = VSMap;
    using Core = VSCore;
    using FrameContext = VSFrameContext;

    // Needs a non-null format. Creation stores a clip's vi in the record only after
    // checkSourceClip has refused clips without a constant format.
    static int numPlanes(const VSVideoInfo& vi) { return vi.format->numPlanes; }
    static const VSFormat* format(const VSVideoInfo& vi) { return vi.format; }
    // Equal formats are one object.
    static bool sameFormat(const VSVideoInfo& a, const VSVideoInfo& b) { return a.format == b.format; }

    // Copies the host's description into the neutral form that the argument checks read. A null
    // format means that it varies from frame to frame; the format fields then stay 0, and
    // checkSourceClip returns before looking at them.
    static ClipFacts facts(const VSVideoInfo& vi) {
        ClipFacts facts;
        facts.constantFormat = vi.format != nullptr;
        if (vi.format) {
            facts.sampleType = vi.format->sampleType;
            facts.bitsPerSample = vi.format->bitsPerSample;
            facts.subSamplingW = vi.format->subSamplingW;
            facts.subSamplingH = vi.format->subSamplingH;
            facts.numPlanes = vi.format->numPlanes;
        }
        facts.width = vi.width;
        facts.height = vi.height;
        facts.numFrames = vi.numFrames;
        return facts;
    }

    // A null error pointer says that the value must exist; ArgumentMap::getIntRequired calls it
    // that way, for indexes already below the element count.
    static std::int64_t getInt(const VSAPI* api, const VSMap* map, const char* key, int index, int* error) {
        return api->propGetInt(map, key, index, error);
    }
    static double getFloat(const VSAPI* api, const VSMap* map, const char* key, int index, int* error) {
        return api->propGetFloat(map, key, index, error);
    }
    // The caller owns the returned reference and must free it; creation puts it into a NodeHold at
    // once.
    static VSNodeRef* getNode(const VSAPI* api, const VSMap* map, const char* key, int* error) {
        return api->propGetNode(map, key, 0, error);
    }
    // A missing key gives -1, which readPlanes treats like an empty list.
    static int numElements(const VSAPI* api, const VSMap* map, const char* key) {
        return api->propNumElements(map, key);
    }
    static void setError(const VSAPI* api, VSMap* map, const char* message) { api->setError(map, message); }
    // Adds a reference, so that a source standing in for an absent ppclip can be freed once for
    // each role.
    static VSNodeRef* cloneNode(const VSAPI* api, VSNodeRef* node) { return api->cloneNodeRef(node); }

    // Hands the instance to the host (defined with the callbacks).
    static void createFilter(const VSAPI* api, const VSMap* in, VSMap* out, VSCore* core,
                             FilterInstance<Face>* instance);
};

}  // namespace lisselmark::api3

#endif
