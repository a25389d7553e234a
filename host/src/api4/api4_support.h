// What the API 4 face's translation units share: the conversions between the
// table's opaque types and the host's objects, formats as values, and what
// the face records about the filters it made.
#ifndef LISSELMARK_HOST_API4_API4_SUPPORT_H
#define LISSELMARK_HOST_API4_API4_SUPPORT_H

#include <string>
#include <vector>

#include "VapourSynth4.h"
#include "internal/core_state.h"
#include "internal/face_common.h"
#include "internal/filter_node.h"
#include "internal/frame_data.h"
#include "internal/handles.h"
#include "internal/map_data.h"
#include "internal/node.h"

namespace lisselmark::host::api4 {

using detail::CoreState;
using detail::FilterNode;
using detail::FrameContext;
using detail::FrameData;
using detail::FrameRefHandle;
using detail::MapData;
using detail::Node;
using detail::NodePtr;
using detail::NodeRefHandle;

using detail::coreOf;
using detail::guarded;
using detail::liveMap;
using detail::reportOn;

const VSAPI *table() noexcept;
const VSPLUGINAPI *pluginTable() noexcept;

// The API version this face offers.
constexpr int kMajor = 4;
constexpr int kMinor = 0;

// Every reference the face hands out is its own object, so a plugin must free
// the pointer it was given: addNodeRef and addFrameRef return new pointers.
inline VSCore *toVS(CoreState *core) { return reinterpret_cast<VSCore *>(core); }
inline VSMap *toVS(MapData *map) { return reinterpret_cast<VSMap *>(map); }
inline const VSMap *toVS(const MapData *map) { return reinterpret_cast<const VSMap *>(map); }
inline VSFrame *toVS(FrameRefHandle *h) { return reinterpret_cast<VSFrame *>(h); }
inline VSNode *toVS(NodeRefHandle *h) { return reinterpret_cast<VSNode *>(h); }
inline VSFrameContext *toVS(FrameContext *ctx) { return reinterpret_cast<VSFrameContext *>(ctx); }

// A format as the table's value; all zero (cfUndefined) for none.
VSVideoFormat formatValue(const Format *format);
// The same value kept by the core, for operations that return a pointer.
const VSVideoFormat *toVS(CoreState &core, const Format *format);
// The host format a value describes, or null after reporting when it
// describes none or its derived fields disagree with the format's.
const Format *fromVS(CoreState &core, const VSVideoFormat *format, const char *op);

// The node's video info in the table's types, alive as long as the node.
const VSVideoInfo *videoInfoOf(const Node &node);

// A filter's declared dependency: a source node and how it is requested.
struct Dependency {
    NodePtr node;
    int requestPattern = rpGeneral;
};

// Records the dependencies of a filter made through this face; called once,
// before anything else looks at the filter.
void setDependencies(const FilterNode &filter, std::vector<Dependency> dependencies);
// The filter's dependencies; null for a filter made through another face.
const std::vector<Dependency> *dependenciesOf(const FilterNode &filter);

}  // namespace lisselmark::host::api4

#endif
