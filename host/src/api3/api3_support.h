// What the API 3 face's translation units share: the conversions between the
// table's opaque types and the host's objects, and the checks on them.
#ifndef LISSELMARK_HOST_API3_API3_SUPPORT_H
#define LISSELMARK_HOST_API3_API3_SUPPORT_H

#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "VapourSynth.h"
#include "internal/core_state.h"
#include "internal/filter_node.h"
#include "internal/frame_data.h"
#include "internal/handles.h"
#include "internal/map_data.h"
#include "internal/node.h"

namespace lisselmark::host::api3 {

using detail::CoreState;
using detail::FilterNode;
using detail::FrameContext;
using detail::FrameData;
using detail::FrameRefHandle;
using detail::MapData;
using detail::Node;
using detail::NodeRefHandle;

const VSAPI *table() noexcept;

// Error flags of the propGet* operations.
constexpr int peUnset = 1;
constexpr int peType = 2;
constexpr int peIndex = 4;

inline VSCore *toVS(CoreState *core) { return reinterpret_cast<VSCore *>(core); }
inline VSMap *toVS(MapData *map) { return reinterpret_cast<VSMap *>(map); }
inline const VSMap *toVS(const MapData *map) { return reinterpret_cast<const VSMap *>(map); }
inline VSFrameRef *toVS(FrameRefHandle *h) { return reinterpret_cast<VSFrameRef *>(h); }
inline VSNodeRef *toVS(NodeRefHandle *h) { return reinterpret_cast<VSNodeRef *>(h); }
inline VSNode *toVS(FilterNode *node) { return reinterpret_cast<VSNode *>(node); }
inline VSFrameContext *toVS(FrameContext *ctx) { return reinterpret_cast<VSFrameContext *>(ctx); }

// The core, or null after reporting when none was given.
CoreState *coreOf(VSCore *core, const char *op);
// A map of this host, or null after reporting.
MapData *liveMap(const VSMap *map, const char *op);
// The filter context, or null after reporting.
FrameContext *contextOf(VSFrameContext *ctx, const char *op);
// Reports through the map's reporter.
void reportOn(const MapData &map, const std::string &what);

// The table's view of a format: one VSFormat per host format, per core.
const VSFormat *toVS(CoreState &core, const Format *format);
// The host format of a VSFormat of this core, or null after reporting.
const Format *fromVS(CoreState &core, const VSFormat *format, const char *op);
// The node's video info in the table's types, alive as long as the node.
const VSVideoInfo *videoInfoOf(const Node &node);

// A plane number of the frame, or false after reporting.
bool checkPlane(const FrameRefHandle &h, int plane, const char *op);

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

}  // namespace lisselmark::host::api3

#endif
