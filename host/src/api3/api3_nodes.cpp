// Node reference operations of the API 3 table.
#include "api3/api3_functions.h"
#include "api3/api3_support.h"

namespace lisselmark::host::api3 {

VSNodeRef *VS_CC cloneNodeRef(VSNodeRef *node) noexcept {
    return guarded("cloneNodeRef", [&]() -> VSNodeRef * {
        NodeRefHandle *h = detail::liveNodeRef(node, "cloneNodeRef");
        // The clone is a separate handle to the same node, made by the core that owns the first
        // one. Each handle needs its own freeNode, and freeing one leaves the other usable.
        return h ? toVS(h->core->handles().newNodeRef(h->node)) : nullptr;
    });
}

void VS_CC freeNode(VSNodeRef *node) noexcept {
    guarded("freeNode", [&] { detail::freeNodeRef(node, "freeNode"); });
}

const VSVideoInfo *VS_CC getVideoInfo(VSNodeRef *node) noexcept {
    return guarded("getVideoInfo", [&]() -> const VSVideoInfo * {
        NodeRefHandle *h = detail::liveNodeRef(node, "getVideoInfo");
        // The pointer leads to data cached on the node, so repeated calls return the same address.
        return h ? videoInfoOf(*h->node) : nullptr;
    });
}

}  // namespace lisselmark::host::api3
