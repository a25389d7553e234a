// Lisselmark's own declaration of the host plugin interface, version 3.6.
//
// Written by us, by name and C type, from the host's published order of its
// table members and structure fields; no line comes from the host's header.
// The layout is the host's binary interface, so a library built against this
// declaration loads in every host of this interface. Table members that
// neither the plugin nor the built-in host uses are pointer-sized
// placeholders (LisselmarkUnusedMember) that keep the later members in place.
#ifndef LISSELMARK_HOSTAPI_API3_VAPOURSYNTH_H
#define LISSELMARK_HOSTAPI_API3_VAPOURSYNTH_H

#include <stdint.h>

// The host's calling convention: the platform's default except on 32-bit
// Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define VS_CC __stdcall
#else
#define VS_CC
#endif

#ifdef __cplusplus
// C has no such keyword, so the macro is empty there. From C++17 on it is part of the function's
// type: a function that is stored in a VSAPI member marked with it must itself be declared
// noexcept, or the assignment does not compile.
#define VS_NOEXCEPT noexcept
extern "C" {
#else
#define VS_NOEXCEPT
#endif

// This type and the six after it are never defined here. Code can hold and pass pointers to them
// but cannot look inside, copy or create one, and the compiler still rejects one kind of pointer
// where another is expected.
typedef struct VSFrameRef VSFrameRef;
typedef struct VSNodeRef VSNodeRef;
typedef struct VSCore VSCore;
typedef struct VSPlugin VSPlugin;
// Not the same thing as VSNodeRef: the init callback gets a VSNode and hands it to setVideoInfo,
// while getVideoInfo and the frame requests take a VSNodeRef.
typedef struct VSNode VSNode;
typedef struct VSMap VSMap;
typedef struct VSFrameContext VSFrameContext;
// Declared on its own so that it names the table below in any scope.
struct VSAPI;
typedef struct VSAPI VSAPI;

// The numbers are part of the interface and differ from those of version 4, where RGB is 2 and not
// 2000000. A colour family must be translated by name when it passes from one interface to the
// other.
typedef enum VSColorFamily { cmGray = 1000000, cmRGB = 2000000, cmYUV = 3000000 } VSColorFamily;

typedef enum VSSampleType { stInteger = 0, stFloat = 1 } VSSampleType;

// createFilter takes the mode as a plain int, so the compiler does not notice a number from the
// other interface: fmUnordered is 300 here and 2 in version 4.
typedef enum VSFilterMode {
    fmParallel = 100,
    fmParallelRequests = 200,
    fmUnordered = 300,
    fmSerial = 400
} VSFilterMode;

// Compare by name only. The number 1 means arFrameReady here but arAllFramesReady in version 4, so
// a literal carried across would make a filter act on the wrong call.
typedef enum VSActivationReason {
    arError = -1,
    arInitial = 0,
    arFrameReady = 1,
    arAllFramesReady = 2
} VSActivationReason;

/* append modes of the propSet* operations */
typedef enum VSPropAppendMode { paReplace = 0, paAppend = 1, paTouch = 2 } VSPropAppendMode;

// With a four-byte int the name takes bytes 0 to 31, id starts at 32, and the eight ints end the
// structure at 64 bytes. Changing the length of the name would move every field after it.
typedef struct VSFormat {
    char name[32];
    int id;
    int colorFamily;
    int sampleType;
    int bitsPerSample;
    int bytesPerSample;
    // Both subsampling fields are powers of two by which the second and third planes shrink. With
    // subSamplingW at 1, a clip 1920 wide has chroma planes 1920 >> 1 = 960 wide.
    int subSamplingW;
    int subSamplingH;
    int numPlanes;
} VSFormat;

// On a 64-bit platform the pointer and the two 64-bit fields fill bytes 0 to 23, and the four ints
// follow at 24, 28, 32 and 36, giving 40 bytes without padding.
typedef struct VSVideoInfo {
    // A pointer, so copying this structure does not copy the format. It is null for a clip whose
    // format may change from frame to frame, and has to be tested before it is read.
    const VSFormat *format;
    // The frame rate is a fraction, which keeps rates exact that a decimal could not: 24000 over
    // 1001 is about 23.976 frames a second.
    int64_t fpsNum;
    int64_t fpsDen;
    int width;
    int height;
    int numFrames;
    int flags;
} VSVideoInfo;

// A table member this declaration does not describe: only its size and place
// are relied on.
typedef void(VS_CC *LisselmarkUnusedMember)(void);

// Nothing is returned, so both results and failures travel through the out map, the latter by
// setError. The userData argument is the functionData that was given at registration.
typedef void(VS_CC *VSPublicFunction)(const VSMap *in, VSMap *out, void *userData, VSCore *core, const VSAPI *vsapi);
typedef void(VS_CC *VSRegisterFunction)(const char *name, const char *args, VSPublicFunction argsFunc,
                                        void *functionData, VSPlugin *plugin);
// The readonly argument has the opposite sense to the version 4 flag pcModifiable: nonzero here
// closes the plugin to further registration, nonzero there keeps it open.
typedef void(VS_CC *VSConfigPlugin)(const char *identifier, const char *defaultNamespace, const char *name,
                                    int apiVersion, int readonly, VSPlugin *plugin);
// The plugin's entry point gets its two registration calls as separate function pointers and no
// VSAPI table. The table first reaches plugin code through the later callbacks.
typedef void(VS_CC *VSInitPlugin)(VSConfigPlugin configFunc, VSRegisterFunction registerFunc, VSPlugin *plugin);
// Runs during createFilter, while the node is being built, and is the place to call setVideoInfo
// on it. The instanceData is passed by address, so the callback can replace the pointer.
typedef void(VS_CC *VSFilterInit)(VSMap *in, VSMap *out, void **instanceData, VSNode *node, VSCore *core,
                                  const VSAPI *vsapi);
// Called more than once for the same n. A first call with arInitial requests source frames and
// returns null, and a later one with arAllFramesReady builds and returns the frame. What must
// survive between those calls goes in *frameData, which belongs to this one frame request, while
// *instanceData is shared by the requests for all frames of the filter.
typedef const VSFrameRef *(VS_CC *VSFilterGetFrame)(int n, int activationReason, void **instanceData, void **frameData,
                                                    VSFrameContext *frameCtx, VSCore *core, const VSAPI *vsapi);
// Gets the instance pointer itself, not its address as the init and frame callbacks do, so the
// cast in a free function has one level of indirection less.
typedef void(VS_CC *VSFilterFree)(void *instanceData, VSCore *core, const VSAPI *vsapi);

// The members in the host's order; the numbers are their places.
struct VSAPI {
    /* 1 */ LisselmarkUnusedMember createCore;
    /* 2 */ LisselmarkUnusedMember freeCore;
    /* 3 */ LisselmarkUnusedMember getCoreInfo;
    /* 4 */ const VSFrameRef *(VS_CC *cloneFrameRef)(const VSFrameRef *f)VS_NOEXCEPT;
    /* 5 */ VSNodeRef *(VS_CC *cloneNodeRef)(VSNodeRef *node)VS_NOEXCEPT;
    /* 6 */ LisselmarkUnusedMember cloneFuncRef;
    /* 7 */ void(VS_CC *freeFrame)(const VSFrameRef *f) VS_NOEXCEPT;
    /* 8 */ void(VS_CC *freeNode)(VSNodeRef *node) VS_NOEXCEPT;
    /* 9 */ LisselmarkUnusedMember freeFunc;
    /* 10 */ VSFrameRef *(VS_CC *newVideoFrame)(const VSFormat *format, int width, int height,
                                                const VSFrameRef *propSrc, VSCore *core)VS_NOEXCEPT;
    /* 11 */ LisselmarkUnusedMember copyFrame;
    /* 12 */ LisselmarkUnusedMember copyFrameProps;
    /* 13 */ LisselmarkUnusedMember registerFunction;
    /* 14 */ LisselmarkUnusedMember getPluginById;
    /* 15 */ LisselmarkUnusedMember getPluginByNs;
    /* 16 */ LisselmarkUnusedMember getPlugins;
    /* 17 */ LisselmarkUnusedMember getFunctions;
    /* 18 */ void(VS_CC *createFilter)(const VSMap *in, VSMap *out, const char *name, VSFilterInit init,
                                       VSFilterGetFrame getFrame, VSFilterFree free, int filterMode, int flags,
                                       void *instanceData, VSCore *core) VS_NOEXCEPT;
    /* 19 */ void(VS_CC *setError)(VSMap *map, const char *errorMessage) VS_NOEXCEPT;
    /* 20 */ const char *(VS_CC *getError)(const VSMap *map)VS_NOEXCEPT;
    /* 21 */ void(VS_CC *setFilterError)(const char *errorMessage, VSFrameContext *frameCtx) VS_NOEXCEPT;
    /* 22 */ LisselmarkUnusedMember invoke;
    /* 23 */ LisselmarkUnusedMember getFormatPreset;
    /* 24 */ const VSFormat *(VS_CC *registerFormat)(int colorFamily, int sampleType, int bitsPerSample,
                                                     int subSamplingW, int subSamplingH, VSCore *core)VS_NOEXCEPT;
    /* 25 */ const VSFrameRef *(VS_CC *getFrame)(int n, VSNodeRef *node, char *errorMsg, int bufSize)VS_NOEXCEPT;
    /* 26 */ LisselmarkUnusedMember getFrameAsync;
    /* 27 */ const VSFrameRef *(VS_CC *getFrameFilter)(int n, VSNodeRef *node, VSFrameContext *frameCtx)VS_NOEXCEPT;
    /* 28 */ void(VS_CC *requestFrameFilter)(int n, VSNodeRef *node, VSFrameContext *frameCtx) VS_NOEXCEPT;
    /* 29 */ LisselmarkUnusedMember queryCompletedFrame;
    /* 30 */ LisselmarkUnusedMember releaseFrameEarly;
    /* 31 */ int(VS_CC *getStride)(const VSFrameRef *f, int plane) VS_NOEXCEPT;
    /* 32 */ const uint8_t *(VS_CC *getReadPtr)(const VSFrameRef *f, int plane)VS_NOEXCEPT;
    /* 33 */ uint8_t *(VS_CC *getWritePtr)(VSFrameRef *f, int plane)VS_NOEXCEPT;
    /* 34 */ LisselmarkUnusedMember createFunc;
    /* 35 */ LisselmarkUnusedMember callFunc;
    /* 36 */ VSMap *(VS_CC *createMap)(void)VS_NOEXCEPT;
    /* 37 */ void(VS_CC *freeMap)(VSMap *map) VS_NOEXCEPT;
    /* 38 */ void(VS_CC *clearMap)(VSMap *map) VS_NOEXCEPT;
    /* 39 */ const VSVideoInfo *(VS_CC *getVideoInfo)(VSNodeRef *node)VS_NOEXCEPT;
    /* 40 */ void(VS_CC *setVideoInfo)(const VSVideoInfo *vi, int numOutputs, VSNode *node) VS_NOEXCEPT;
    /* 41 */ const VSFormat *(VS_CC *getFrameFormat)(const VSFrameRef *f)VS_NOEXCEPT;
    /* 42 */ int(VS_CC *getFrameWidth)(const VSFrameRef *f, int plane) VS_NOEXCEPT;
    /* 43 */ int(VS_CC *getFrameHeight)(const VSFrameRef *f, int plane) VS_NOEXCEPT;
    /* 44 */ const VSMap *(VS_CC *getFramePropsRO)(const VSFrameRef *f)VS_NOEXCEPT;
    /* 45 */ VSMap *(VS_CC *getFramePropsRW)(VSFrameRef *f)VS_NOEXCEPT;
    /* 46 */ LisselmarkUnusedMember propNumKeys;
    /* 47 */ LisselmarkUnusedMember propGetKey;
    /* 48 */ int(VS_CC *propNumElements)(const VSMap *map, const char *key) VS_NOEXCEPT;
    /* 49 */ char(VS_CC *propGetType)(const VSMap *map, const char *key) VS_NOEXCEPT;
    /* 50 */ int64_t(VS_CC *propGetInt)(const VSMap *map, const char *key, int index, int *error) VS_NOEXCEPT;
    /* 51 */ double(VS_CC *propGetFloat)(const VSMap *map, const char *key, int index, int *error) VS_NOEXCEPT;
    /* 52 */ const char *(VS_CC *propGetData)(const VSMap *map, const char *key, int index, int *error)VS_NOEXCEPT;
    /* 53 */ int(VS_CC *propGetDataSize)(const VSMap *map, const char *key, int index, int *error) VS_NOEXCEPT;
    /* 54 */ VSNodeRef *(VS_CC *propGetNode)(const VSMap *map, const char *key, int index, int *error)VS_NOEXCEPT;
    /* 55 */ LisselmarkUnusedMember propGetFrame;
    /* 56 */ LisselmarkUnusedMember propGetFunc;
    /* 57 */ LisselmarkUnusedMember propDeleteKey;
    /* 58 */ int(VS_CC *propSetInt)(VSMap *map, const char *key, int64_t i, int append) VS_NOEXCEPT;
    /* 59 */ int(VS_CC *propSetFloat)(VSMap *map, const char *key, double d, int append) VS_NOEXCEPT;
    /* 60 */ int(VS_CC *propSetData)(VSMap *map, const char *key, const char *data, int size, int append) VS_NOEXCEPT;
    /* 61 */ int(VS_CC *propSetNode)(VSMap *map, const char *key, VSNodeRef *node, int append) VS_NOEXCEPT;
    /* 62 */ LisselmarkUnusedMember propSetFrame;
    /* 63 */ LisselmarkUnusedMember propSetFunc;
    /* 64 */ LisselmarkUnusedMember setMaxCacheSize;
    /* 65 */ LisselmarkUnusedMember getOutputIndex;
    /* 66 */ VSFrameRef *(VS_CC *newVideoFrame2)(const VSFormat *format, int width, int height,
                                                 const VSFrameRef **planeSrc, const int *planes,
                                                 const VSFrameRef *propSrc, VSCore *core)VS_NOEXCEPT;
};

#ifdef __cplusplus
}
#endif

#endif
