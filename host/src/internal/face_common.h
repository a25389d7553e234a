// What every API face shares: calls that let no exception out, the checks on
// the opaque pointers a plugin hands to the host, and the operations whose
// meaning does not depend on the table's types. A face converts its own
// pointer types to these (any object pointer converts to const void *).
#ifndef LISSELMARK_HOST_INTERNAL_FACE_COMMON_H
#define LISSELMARK_HOST_INTERNAL_FACE_COMMON_H

#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "internal/core_state.h"
#include "internal/filter_node.h"
#include "internal/frame_data.h"
#include "internal/handles.h"
#include "internal/map_data.h"

namespace lisselmark::host::detail {

// Face functions must let no exception out: a failure inside the host stops
// the process with a message.
[[noreturn]] void internalFailure(const char *op, const char *what) noexcept;

template <class F>
auto guarded(const char *op, F &&f) noexcept -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception &e) {
        internalFailure(op, e.what());
    } catch (...) {
        internalFailure(op, "unknown exception");
    }
}

// For a call that makes a frame: memory running out is no failure of the
// host but the filter's to handle, so the call gives null, and the frame
// being made fails as out of memory.
template <class F>
auto nullWhenOutOfMemory(CoreState &core, F &&make) -> decltype(make()) {
    try {
        return make();
    } catch (const std::bad_alloc &) {
        core.noteAllocationFailure();
        return nullptr;
    }
}

// The core, or null after reporting when none was given.
CoreState *coreOf(const void *core, const char *op);
// A map of this host, or null after reporting.
MapData *liveMap(const void *map, const char *op);
// The filter context, or null after reporting.
FrameContext *contextOf(const void *ctx, const char *op);
// Reports through the map's reporter.
void reportOn(const MapData &map, const std::string &what);

// Error flags of the map getters (the same numbers in every API).
constexpr int kMapErrorUnset = 1;
constexpr int kMapErrorType = 2;
constexpr int kMapErrorIndex = 4;

// A map made for a plugin, which only it frees.
MapData *newPluginMap();
// Frees a map made with newPluginMap (null is allowed); the host's own maps
// are refused.
void freePluginMap(const void *map, const char *op);

// False after reporting a null key.
bool checkKey(const char *key, const char *op);

// Element `index` of the entry, or null with *error set. Without an error
// pointer a missing value is a violation.
template <class T>
const T *lookup(const void *map, const char *key, int index, int *error, const char *op) {
    MapData *m = liveMap(map, op);
    if (!m || !checkKey(key, op)) {
        if (error) *error = kMapErrorUnset;
        return nullptr;
    }
    auto fail = [&](int code, const std::string &why) -> const T * {
        if (error)
            *error = code;
        else
            reportOn(*m, std::string(op) + ": " + why + " and no error pointer was given");
        return nullptr;
    };
    const MapEntry *entry = m->find(key);
    if (!entry) return fail(kMapErrorUnset, "key '" + std::string(key) + "' is absent");
    const auto *list = std::get_if<std::vector<T>>(&entry->values);
    if (!list) return fail(kMapErrorType, "key '" + std::string(key) + "' holds another type");
    if (index < 0 || static_cast<size_t>(index) >= list->size())
        return fail(kMapErrorIndex, "index " + std::to_string(index) + " of key '" + std::string(key) +
                                        "' is past its " + std::to_string(list->size()) + " values");
    if (error) *error = 0;
    return &(*list)[static_cast<size_t>(index)];
}

// The map to write, or null after reporting. The properties of a finished
// frame are read-only.
MapData *writableMap(const void *map, const char *key, const char *op);

// Stores one value; 0 on success, 1 when refused (an empty key, or Append
// meeting another type).
template <class T>
int store(MapData &map, const char *key, T value, AppendMode mode) {
    if (!*key) return 1;
    return map.put(key, std::move(value), mode) ? 0 : 1;
}

// A new reference to the node in a map entry.
NodeRefHandle *newNodeRefTo(const NodePtr &node);

// A plane number of the frame, or false after reporting.
bool checkPlane(const FrameRefHandle &h, int plane, const char *op);
// A live reference whose plane `plane` exists, or null after reporting.
FrameRefHandle *framePlane(const void *f, int plane, const char *op);
// As framePlane, and the frame may be written.
FrameRefHandle *writablePlane(const void *f, int plane, const char *op);
// A live reference whose properties may be written, or null after reporting.
FrameRefHandle *writableProps(const void *f, const char *op);

// Checks the size of a new frame of `format`; false after reporting.
bool checkFrameSize(CoreState &core, const Format &format, int width, int height, const char *op);
// A new writable frame, properties copied from propSrc when given.
FrameRefHandle *makeFrame(CoreState &core, const Format &format, int width, int height, const void *propSrc,
                          const char *op);
// A new writable frame whose plane p is a copy of plane planes[p] of
// planeSrc[p] where that is not null (planeSrc holds numPlanes entries).
FrameRefHandle *makeFrameFromPlanes(CoreState &core, const Format &format, int width, int height,
                                    const void *const *planeSrc, const int *planes, const void *propSrc,
                                    const char *op);
// A second reference to a frame (never writable).
FrameRefHandle *newFrameRefTo(const void *f, const char *op);

// What is wrong with the video info a filter declares, or an empty string.
std::string videoInfoProblem(const VideoInfo &vi);

// The frame request operations, once the face has found the node.
FrameRefHandle *fetchFrame(int n, const void *node, const void *frameCtx, const char *op);
void setFrameError(const char *message, const void *frameCtx, const char *op);

}  // namespace lisselmark::host::detail

#endif
