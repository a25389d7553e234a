// The operations of the API 3 table, one per member.
#ifndef LISSELMARK_HOST_API3_API3_FUNCTIONS_H
#define LISSELMARK_HOST_API3_API3_FUNCTIONS_H

#include <cstdint>

#include "VapourSynth.h"

namespace lisselmark::host::api3 {

// Filters and frame requests (api3_filters.cpp)
void VS_CC createFilter(const VSMap *in, VSMap *out, const char *name, VSFilterInit init, VSFilterGetFrame getFrame,
                        VSFilterFree free, int filterMode, int flags, void *instanceData, VSCore *core) noexcept;
// These functions are called from plugin code through a C function table, so no exception may
// leave them. An exception that escaped a noexcept function would end the process.
void VS_CC setVideoInfo(const VSVideoInfo *vi, int numOutputs, VSNode *node) noexcept;
void VS_CC requestFrameFilter(int n, VSNodeRef *node, VSFrameContext *frameCtx) noexcept;
const VSFrameRef *VS_CC getFrameFilter(int n, VSNodeRef *node, VSFrameContext *frameCtx) noexcept;
void VS_CC setFilterError(const char *errorMessage, VSFrameContext *frameCtx) noexcept;
const VSFrameRef *VS_CC getFrame(int n, VSNodeRef *node, char *errorMsg, int bufSize) noexcept;

// Nodes (api3_nodes.cpp)
VSNodeRef *VS_CC cloneNodeRef(VSNodeRef *node) noexcept;
void VS_CC freeNode(VSNodeRef *node) noexcept;
// The returned struct is stored with the node, not with the reference. It needs no freeing and
// must not be used once the node is gone.
const VSVideoInfo *VS_CC getVideoInfo(VSNodeRef *node) noexcept;

// Formats and frames (api3_frames.cpp)
const VSFormat *VS_CC registerFormat(int colorFamily, int sampleType, int bitsPerSample, int subSamplingW,
                                     int subSamplingH, VSCore *core) noexcept;
// The result is a non-const VSFrameRef, which is what getWritePtr and getFramePropsRW accept.
// Frames from getFrame, getFrameFilter and cloneFrameRef are const, so without a cast a plugin can
// write only to frames it has just created.
VSFrameRef *VS_CC newVideoFrame(const VSFormat *format, int width, int height, const VSFrameRef *propSrc,
                                VSCore *core) noexcept;
VSFrameRef *VS_CC newVideoFrame2(const VSFormat *format, int width, int height, const VSFrameRef **planeSrc,
                                 const int *planes, const VSFrameRef *propSrc, VSCore *core) noexcept;
// Takes and returns a const reference, so cloning never turns a read-only frame into a writable
// one.
const VSFrameRef *VS_CC cloneFrameRef(const VSFrameRef *f) noexcept;
void VS_CC freeFrame(const VSFrameRef *f) noexcept;
const uint8_t *VS_CC getReadPtr(const VSFrameRef *f, int plane) noexcept;
uint8_t *VS_CC getWritePtr(VSFrameRef *f, int plane) noexcept;
int VS_CC getStride(const VSFrameRef *f, int plane) noexcept;
int VS_CC getFrameWidth(const VSFrameRef *f, int plane) noexcept;
int VS_CC getFrameHeight(const VSFrameRef *f, int plane) noexcept;
const VSFormat *VS_CC getFrameFormat(const VSFrameRef *f) noexcept;
const VSMap *VS_CC getFramePropsRO(const VSFrameRef *f) noexcept;
VSMap *VS_CC getFramePropsRW(VSFrameRef *f) noexcept;

// Maps (api3_maps.cpp)
VSMap *VS_CC createMap() noexcept;
void VS_CC freeMap(VSMap *map) noexcept;
void VS_CC clearMap(VSMap *map) noexcept;
void VS_CC setError(VSMap *map, const char *errorMessage) noexcept;
const char *VS_CC getError(const VSMap *map) noexcept;
int VS_CC propNumElements(const VSMap *map, const char *key) noexcept;
// The answer is a one-letter code from MapFace in api3_maps.cpp, for example 'i' for integers or
// 'c' for nodes.
char VS_CC propGetType(const VSMap *map, const char *key) noexcept;
int64_t VS_CC propGetInt(const VSMap *map, const char *key, int index, int *error) noexcept;
double VS_CC propGetFloat(const VSMap *map, const char *key, int index, int *error) noexcept;
const char *VS_CC propGetData(const VSMap *map, const char *key, int index, int *error) noexcept;
int VS_CC propGetDataSize(const VSMap *map, const char *key, int index, int *error) noexcept;
VSNodeRef *VS_CC propGetNode(const VSMap *map, const char *key, int index, int *error) noexcept;
// The append argument of the four propSet functions is a paReplace, paAppend or paTouch constant.
// MapFace::appendMode recognizes no other number.
int VS_CC propSetInt(VSMap *map, const char *key, int64_t i, int append) noexcept;
int VS_CC propSetFloat(VSMap *map, const char *key, double d, int append) noexcept;
// A negative size means that data is a zero-terminated string to be measured. With paTouch both
// data and size are ignored, so data may then be null.
int VS_CC propSetData(VSMap *map, const char *key, const char *data, int size, int append) noexcept;
// The map stores the node behind the reference, not the reference itself. The caller still owns
// node and has to free it.
int VS_CC propSetNode(VSMap *map, const char *key, VSNodeRef *node, int append) noexcept;

}  // namespace lisselmark::host::api3

#endif
