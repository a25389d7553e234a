// The operations of the API 4 tables, one per member.
#ifndef LISSELMARK_HOST_API4_API4_FUNCTIONS_H
#define LISSELMARK_HOST_API4_API4_FUNCTIONS_H

#include <cstddef>
#include <cstdint>

#include "VapourSynth4.h"

namespace lisselmark::host::api4 {

// Filters and frame requests (api4_filters.cpp)
void VS_CC createVideoFilter(VSMap *out, const char *name, const VSVideoInfo *vi, VSFilterGetFrame getFrame,
                             VSFilterFree free, int filterMode, const VSFilterDependency *dependencies, int numDeps,
                             void *instanceData, VSCore *core) noexcept;
// Plugins reach these functions through the table's plain function pointers, so no exception may
// leave them; noexcept belongs to the contract of each one.
void VS_CC requestFrameFilter(int n, VSNode *node, VSFrameContext *frameCtx) noexcept;
const VSFrame *VS_CC getFrameFilter(int n, VSNode *node, VSFrameContext *frameCtx) noexcept;
void VS_CC setFilterError(const char *errorMessage, VSFrameContext *frameCtx) noexcept;

// Nodes (api4_nodes.cpp)
VSNode *VS_CC addNodeRef(VSNode *node) noexcept;
// Takes the pointer that the caller was given: two references to one node are two objects, and
// each needs its own call.
void VS_CC freeNode(VSNode *node) noexcept;
// The result belongs to the node, so the caller neither frees it nor uses it once the node is
// gone.
const VSVideoInfo *VS_CC getVideoInfo(VSNode *node) noexcept;

// Frames (api4_frames.cpp)
VSFrame *VS_CC newVideoFrame(const VSVideoFormat *format, int width, int height, const VSFrame *propSrc,
                             VSCore *core) noexcept;
VSFrame *VS_CC newVideoFrame2(const VSVideoFormat *format, int width, int height, const VSFrame **planeSrc,
                              const int *planes, const VSFrame *propSrc, VSCore *core) noexcept;
const VSFrame *VS_CC addFrameRef(const VSFrame *f) noexcept;
// Takes a const frame because addFrameRef and getFrameFilter hand out const pointers that must be
// released here too.
void VS_CC freeFrame(const VSFrame *f) noexcept;
const uint8_t *VS_CC getReadPtr(const VSFrame *f, int plane) noexcept;
uint8_t *VS_CC getWritePtr(VSFrame *f, int plane) noexcept;
ptrdiff_t VS_CC getStride(const VSFrame *f, int plane) noexcept;
int VS_CC getFrameWidth(const VSFrame *f, int plane) noexcept;
int VS_CC getFrameHeight(const VSFrame *f, int plane) noexcept;
// The format is described by value fields, so callers can compare fields without relying on
// pointer identity.
const VSVideoFormat *VS_CC getVideoFrameFormat(const VSFrame *f) noexcept;
const VSMap *VS_CC getFramePropertiesRO(const VSFrame *f) noexcept;
VSMap *VS_CC getFramePropertiesRW(VSFrame *f) noexcept;

// Maps (api4_maps.cpp)
VSMap *VS_CC createMap() noexcept;
void VS_CC freeMap(VSMap *map) noexcept;
void VS_CC clearMap(VSMap *map) noexcept;
void VS_CC mapSetError(VSMap *map, const char *errorMessage) noexcept;
const char *VS_CC mapGetError(const VSMap *map) noexcept;
int VS_CC mapNumElements(const VSMap *map, const char *key) noexcept;
// Answers in the table's own type codes, such as ptVideoNode for a node, not in the host's
// ValueType.
int VS_CC mapGetType(const VSMap *map, const char *key) noexcept;
int64_t VS_CC mapGetInt(const VSMap *map, const char *key, int index, int *error) noexcept;
double VS_CC mapGetFloat(const VSMap *map, const char *key, int index, int *error) noexcept;
const char *VS_CC mapGetData(const VSMap *map, const char *key, int index, int *error) noexcept;
int VS_CC mapGetDataSize(const VSMap *map, const char *key, int index, int *error) noexcept;
// The node comes back as a reference of its own, which the caller must release with freeNode.
VSNode *VS_CC mapGetNode(const VSMap *map, const char *key, int index, int *error) noexcept;
// append is maReplace or maAppend, here and in the two setters below; MapFace::appendMode
// recognises no other value.
int VS_CC mapSetInt(VSMap *map, const char *key, int64_t i, int append) noexcept;
int VS_CC mapSetFloat(VSMap *map, const char *key, double d, int append) noexcept;
// A negative size means that data ends at its first zero byte, while size 0 or more is an exact
// byte count and allows zero bytes inside. Null data or an unknown type hint returns 1.
int VS_CC mapSetData(VSMap *map, const char *key, const char *data, int size, int type, int append) noexcept;

}  // namespace lisselmark::host::api4

#endif
