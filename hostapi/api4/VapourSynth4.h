// Lisselmark's own declaration of the host plugin interface, version 4.
//
// Written by us, by name and C type, from the host's published order of its
// table members and structure fields; no line comes from the host's header.
// The layout is the host's binary interface, so a library built against this
// declaration loads in every host of this interface. Table members that
// neither the plugin nor the built-in host uses are pointer-sized
// placeholders (LisselmarkUnusedMember) that keep the later members in place;
// the table ends with the last member the plugin calls. This header cannot
// share a translation unit with the version 3 declaration: both name their
// types alike.
#ifndef LISSELMARK_HOSTAPI_API4_VAPOURSYNTH4_H
#define LISSELMARK_HOSTAPI_API4_VAPOURSYNTH4_H

#include <stddef.h>
#include <stdint.h>

// The host's calling convention: the platform's default except on 32-bit
// Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define VS_CC __stdcall
#else
#define VS_CC
#endif

#ifdef __cplusplus
// In C++17 this makes the promise not to throw part of each table member's type. An exception that
// escaped such a function would end the program by std::terminate and not reach the caller.
#define VS_NOEXCEPT noexcept
extern "C" {
#else
#define VS_NOEXCEPT
#endif

// One type serves for frames being written and frames being read, and const tells them apart:
// newVideoFrame returns a writable frame, addFrameRef and getFrameFilter return const ones, and
// getWritePtr refuses those.
typedef struct VSFrame VSFrame;
// The name exists in version 3 too but with another role. Here it is the reference that is
// requested from, counted by addNodeRef and released by freeNode, which is the part VSNodeRef
// plays there.
typedef struct VSNode VSNode;
typedef struct VSCore VSCore;
typedef struct VSPlugin VSPlugin;
typedef struct VSMap VSMap;
typedef struct VSFrameContext VSFrameContext;
// Declared on their own so that they name the tables below in any scope.
struct VSAPI;
typedef struct VSAPI VSAPI;
struct VSPLUGINAPI;
// A separate table from VSAPI, handed only to the plugin's entry point, for naming the plugin and
// registering its functions.
typedef struct VSPLUGINAPI VSPLUGINAPI;

// The zero value has no counterpart in the version 3 enum. It marks a clip whose format may
// change, which version 3 expresses by a null format pointer.
typedef enum VSColorFamily { cfUndefined = 0, cfGray = 1, cfRGB = 2, cfYUV = 3 } VSColorFamily;

typedef enum VSSampleType { stInteger = 0, stFloat = 1 } VSSampleType;

// The numbers run from 0 and there is no fmSerial. A version 3 value such as 100 passed as the
// filterMode int would compile and mean nothing here.
typedef enum VSFilterMode { fmParallel = 0, fmParallelRequests = 1, fmUnordered = 2, fmFrameState = 3 } VSFilterMode;

// There is no call for a single finished frame, so a filter sees arInitial, then arAllFramesReady,
// or arError when a requested frame failed.
typedef enum VSActivationReason { arError = -1, arInitial = 0, arAllFramesReady = 1 } VSActivationReason;

// Tells the host how a filter asks its source for frames. With rpStrictSpatial, output frame 7 may
// request only source frame 7. A filter that also reads frame 6 or 8 has to declare a looser
// pattern, since the host relies on the promise when it decides about caching.
typedef enum VSRequestPattern { rpGeneral = 0, rpNoFrameReuse = 1, rpStrictSpatial = 2 } VSRequestPattern;

typedef enum VSMapAppendMode { maReplace = 0, maAppend = 1 } VSMapAppendMode;

// mapGetType returns one of these numbers, where version 3 returns a letter such as 'i' from
// propGetType. A key that is not in the map gives ptUnset.
typedef enum VSPropertyType {
    ptUnset = 0,
    ptInt = 1,
    ptFloat = 2,
    ptData = 3,
    ptFunction = 4,
    ptVideoNode = 5,
    ptAudioNode = 6,
    ptVideoFrame = 7,
    ptAudioFrame = 8
} VSPropertyType;

// The hint is the type argument of mapSetData, which stands between size and append. All three are
// ints, so swapping them compiles without complaint.
typedef enum VSDataTypeHint { dtUnknown = -1, dtBinary = 0, dtUtf8 = 1 } VSDataTypeHint;

// A bit for the flags argument of configPlugin. Passing 0 closes the plugin to later registration,
// as a nonzero readonly does in version 3.
typedef enum VSPluginConfigFlags { pcModifiable = 1 } VSPluginConfigFlags;

// Seven ints, 28 bytes with a four-byte int, and unlike the version 3 format it carries neither a
// name nor an id. Two formats are therefore compared field by field, not by pointer or number.
typedef struct VSVideoFormat {
    int colorFamily;
    int sampleType;
    int bitsPerSample;
    int bytesPerSample;
    int subSamplingW;
    int subSamplingH;
    int numPlanes;
} VSVideoFormat;

// On a 64-bit platform the format ends at byte 28, so four bytes of padding bring fpsNum to 32.
// The three ints start at 48 and end at 60, and the size is rounded up to 64.
typedef struct VSVideoInfo {
    // Held by value, so a copy of the structure stays valid on its own and there is no null to
    // test. A changing format shows as colorFamily equal to cfUndefined.
    VSVideoFormat format;
    int64_t fpsNum;
    int64_t fpsDen;
    int width;
    int height;
    int numFrames;
} VSVideoInfo;

// A filter passes an array of these to createVideoFilter, with the count in numDeps, to name the
// nodes it will request frames from.
typedef struct VSFilterDependency {
    VSNode *source;
    // Takes a VSRequestPattern value but is declared as int, so the layout does not depend on the
    // size a compiler gives to an enum.
    int requestPattern;
} VSFilterDependency;

// A table member this declaration does not describe: only its size and place
// are relied on.
typedef void(VS_CC *LisselmarkUnusedMember)(void);

typedef void(VS_CC *VSPublicFunction)(const VSMap *in, VSMap *out, void *userData, VSCore *core, const VSAPI *vsapi);
// Called with the plugin handle and the registration table. Both configPlugin and registerFunction
// want that same handle back as their last argument.
typedef void(VS_CC *VSInitPlugin)(VSPlugin *plugin, const VSPLUGINAPI *vspapi);
// The instanceData is the plain pointer given to createVideoFilter, one level less than in version
// 3. Since void ** converts to void * silently, a body carried over from there must drop its extra
// dereference by hand. The frameData is still passed by address, to keep state between the calls
// for one frame.
typedef const VSFrame *(VS_CC *VSFilterGetFrame)(int n, int activationReason, void *instanceData, void **frameData,
                                                 VSFrameContext *frameCtx, VSCore *core, const VSAPI *vsapi);
typedef void(VS_CC *VSFilterFree)(void *instanceData, VSCore *core, const VSAPI *vsapi);

struct VSPLUGINAPI {
    int(VS_CC *getAPIVersion)(void) VS_NOEXCEPT;
    // Takes two versions side by side, both ints: the plugin's own comes first, then that of the
    // interface it was built for.
    int(VS_CC *configPlugin)(const char *identifier, const char *pluginNamespace, const char *name, int pluginVersion,
                             int apiVersion, int flags, VSPlugin *plugin) VS_NOEXCEPT;
    // Compared with version 3 there is an extra returnType string between the argument list and
    // the function. The functionData comes back to the function as userData.
    int(VS_CC *registerFunction)(const char *name, const char *args, const char *returnType, VSPublicFunction argsFunc,
                                 void *functionData, VSPlugin *plugin) VS_NOEXCEPT;
};

// The members in the host's order; the numbers are their places.
struct VSAPI {
    /* 1 */ void(VS_CC *createVideoFilter)(VSMap *out, const char *name, const VSVideoInfo *vi,
                                           VSFilterGetFrame getFrame, VSFilterFree free, int filterMode,
                                           const VSFilterDependency *dependencies, int numDeps, void *instanceData,
                                           VSCore *core) VS_NOEXCEPT;
    /* 2 */ LisselmarkUnusedMember createVideoFilter2;
    /* 3 */ LisselmarkUnusedMember createAudioFilter;
    /* 4 */ LisselmarkUnusedMember createAudioFilter2;
    /* 5 */ LisselmarkUnusedMember setLinearFilter;
    /* 6 */ LisselmarkUnusedMember setCacheMode;
    /* 7 */ LisselmarkUnusedMember setCacheOptions;
    /* 8 */ void(VS_CC *freeNode)(VSNode *node) VS_NOEXCEPT;
    /* 9 */ VSNode *(VS_CC *addNodeRef)(VSNode *node)VS_NOEXCEPT;
    /* 10 */ LisselmarkUnusedMember getNodeType;
    /* 11 */ const VSVideoInfo *(VS_CC *getVideoInfo)(VSNode *node)VS_NOEXCEPT;
    /* 12 */ LisselmarkUnusedMember getAudioInfo;
    /* 13 */ VSFrame *(VS_CC *newVideoFrame)(const VSVideoFormat *format, int width, int height, const VSFrame *propSrc,
                                             VSCore *core)VS_NOEXCEPT;
    /* 14 */ VSFrame *(VS_CC *newVideoFrame2)(const VSVideoFormat *format, int width, int height,
                                              const VSFrame **planeSrc, const int *planes, const VSFrame *propSrc,
                                              VSCore *core)VS_NOEXCEPT;
    /* 15 */ LisselmarkUnusedMember newAudioFrame;
    /* 16 */ LisselmarkUnusedMember newAudioFrame2;
    /* 17 */ void(VS_CC *freeFrame)(const VSFrame *f) VS_NOEXCEPT;
    /* 18 */ const VSFrame *(VS_CC *addFrameRef)(const VSFrame *f)VS_NOEXCEPT;
    /* 19 */ LisselmarkUnusedMember copyFrame;
    /* 20 */ const VSMap *(VS_CC *getFramePropertiesRO)(const VSFrame *f)VS_NOEXCEPT;
    /* 21 */ VSMap *(VS_CC *getFramePropertiesRW)(VSFrame *f)VS_NOEXCEPT;
    /* 22 */ ptrdiff_t(VS_CC *getStride)(const VSFrame *f, int plane) VS_NOEXCEPT;
    /* 23 */ const uint8_t *(VS_CC *getReadPtr)(const VSFrame *f, int plane)VS_NOEXCEPT;
    /* 24 */ uint8_t *(VS_CC *getWritePtr)(VSFrame *f, int plane)VS_NOEXCEPT;
    /* 25 */ const VSVideoFormat *(VS_CC *getVideoFrameFormat)(const VSFrame *f)VS_NOEXCEPT;
    /* 26 */ LisselmarkUnusedMember getAudioFrameFormat;
    /* 27 */ LisselmarkUnusedMember getFrameType;
    /* 28 */ int(VS_CC *getFrameWidth)(const VSFrame *f, int plane) VS_NOEXCEPT;
    /* 29 */ int(VS_CC *getFrameHeight)(const VSFrame *f, int plane) VS_NOEXCEPT;
    /* 30 */ LisselmarkUnusedMember getFrameLength;
    /* 31 */ LisselmarkUnusedMember getVideoFormatName;
    /* 32 */ LisselmarkUnusedMember getAudioFormatName;
    /* 33 */ LisselmarkUnusedMember queryVideoFormat;
    /* 34 */ LisselmarkUnusedMember queryAudioFormat;
    /* 35 */ LisselmarkUnusedMember queryVideoFormatID;
    /* 36 */ LisselmarkUnusedMember getVideoFormatByID;
    /* 37 */ LisselmarkUnusedMember getFrame;
    /* 38 */ LisselmarkUnusedMember getFrameAsync;
    /* 39 */ const VSFrame *(VS_CC *getFrameFilter)(int n, VSNode *node, VSFrameContext *frameCtx)VS_NOEXCEPT;
    /* 40 */ void(VS_CC *requestFrameFilter)(int n, VSNode *node, VSFrameContext *frameCtx) VS_NOEXCEPT;
    /* 41 */ LisselmarkUnusedMember releaseFrameEarly;
    /* 42 */ LisselmarkUnusedMember cacheFrame;
    /* 43 */ void(VS_CC *setFilterError)(const char *errorMessage, VSFrameContext *frameCtx) VS_NOEXCEPT;
    /* 44 */ LisselmarkUnusedMember createFunction;
    /* 45 */ LisselmarkUnusedMember freeFunction;
    /* 46 */ LisselmarkUnusedMember addFunctionRef;
    /* 47 */ LisselmarkUnusedMember callFunction;
    /* 48 */ VSMap *(VS_CC *createMap)(void)VS_NOEXCEPT;
    /* 49 */ void(VS_CC *freeMap)(VSMap *map) VS_NOEXCEPT;
    /* 50 */ void(VS_CC *clearMap)(VSMap *map) VS_NOEXCEPT;
    /* 51 */ LisselmarkUnusedMember copyMap;
    /* 52 */ void(VS_CC *mapSetError)(VSMap *map, const char *errorMessage) VS_NOEXCEPT;
    /* 53 */ const char *(VS_CC *mapGetError)(const VSMap *map)VS_NOEXCEPT;
    /* 54 */ LisselmarkUnusedMember mapNumKeys;
    /* 55 */ LisselmarkUnusedMember mapGetKey;
    /* 56 */ LisselmarkUnusedMember mapDeleteKey;
    /* 57 */ int(VS_CC *mapNumElements)(const VSMap *map, const char *key) VS_NOEXCEPT;
    /* 58 */ int(VS_CC *mapGetType)(const VSMap *map, const char *key) VS_NOEXCEPT;
    /* 59 */ LisselmarkUnusedMember mapSetEmpty;
    /* 60 */ int64_t(VS_CC *mapGetInt)(const VSMap *map, const char *key, int index, int *error) VS_NOEXCEPT;
    /* 61 */ LisselmarkUnusedMember mapGetIntSaturated;
    /* 62 */ LisselmarkUnusedMember mapGetIntArray;
    /* 63 */ int(VS_CC *mapSetInt)(VSMap *map, const char *key, int64_t i, int append) VS_NOEXCEPT;
    /* 64 */ LisselmarkUnusedMember mapSetIntArray;
    /* 65 */ double(VS_CC *mapGetFloat)(const VSMap *map, const char *key, int index, int *error) VS_NOEXCEPT;
    /* 66 */ LisselmarkUnusedMember mapGetFloatSaturated;
    /* 67 */ LisselmarkUnusedMember mapGetFloatArray;
    /* 68 */ int(VS_CC *mapSetFloat)(VSMap *map, const char *key, double d, int append) VS_NOEXCEPT;
    /* 69 */ LisselmarkUnusedMember mapSetFloatArray;
    /* 70 */ const char *(VS_CC *mapGetData)(const VSMap *map, const char *key, int index, int *error)VS_NOEXCEPT;
    /* 71 */ int(VS_CC *mapGetDataSize)(const VSMap *map, const char *key, int index, int *error) VS_NOEXCEPT;
    /* 72 */ LisselmarkUnusedMember mapGetDataTypeHint;
    /* 73 */ int(VS_CC *mapSetData)(VSMap *map, const char *key, const char *data, int size, int type,
                                    int append) VS_NOEXCEPT;
    /* 74 */ VSNode *(VS_CC *mapGetNode)(const VSMap *map, const char *key, int index, int *error)VS_NOEXCEPT;
};

#ifdef __cplusplus
}
#endif

#endif
