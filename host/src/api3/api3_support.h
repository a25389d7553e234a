// What the API 3 face's translation units share: the conversions between the
// table's opaque types and the host's objects, and the checks on them.
#ifndef LISSELMARK_HOST_API3_API3_SUPPORT_H
#define LISSELMARK_HOST_API3_API3_SUPPORT_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "VapourSynth.h"
#include "internal/core_state.h"
#include "internal/face_common.h"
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

using detail::checkPlane;
using detail::contextOf;
using detail::coreOf;
using detail::guarded;
using detail::liveMap;
using detail::reportOn;

const VSAPI *table() noexcept;

// Error flags of the propGet* operations.
constexpr int peUnset = detail::kMapErrorUnset;
constexpr int peType = detail::kMapErrorType;
constexpr int peIndex = detail::kMapErrorIndex;

inline VSCore *toVS(CoreState *core) { return reinterpret_cast<VSCore *>(core); }
inline VSMap *toVS(MapData *map) { return reinterpret_cast<VSMap *>(map); }
inline const VSMap *toVS(const MapData *map) { return reinterpret_cast<const VSMap *>(map); }
inline VSFrameRef *toVS(FrameRefHandle *h) { return reinterpret_cast<VSFrameRef *>(h); }
inline VSNodeRef *toVS(NodeRefHandle *h) { return reinterpret_cast<VSNodeRef *>(h); }
inline VSNode *toVS(FilterNode *node) { return reinterpret_cast<VSNode *>(node); }
inline VSFrameContext *toVS(FrameContext *ctx) { return reinterpret_cast<VSFrameContext *>(ctx); }

// The table's view of a format: one VSFormat per host format, per core.
const VSFormat *toVS(CoreState &core, const Format *format);
// The host format of a VSFormat of this core, or null after reporting.
const Format *fromVS(CoreState &core, const VSFormat *format, const char *op);
// The node's video info in the table's types, alive as long as the node.
const VSVideoInfo *videoInfoOf(const Node &node);

}  // namespace lisselmark::host::api3

#endif
