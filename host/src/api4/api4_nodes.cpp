// Node reference operations of the API 4 table.
#include "api4/api4_functions.h"
#include "api4/api4_support.h"

namespace lisselmark::host::api4 {

VSNode *VS_CC addNodeRef(VSNode *node) noexcept {
    return guarded("addNodeRef", [&]() -> VSNode * {
        NodeRefHandle *h = detail::liveNodeRef(node, "addNodeRef");
        // Makes a second handle to the same node, so the old and the new pointer are each freed
        // separately.
        return h ? toVS(detail::newNodeRefTo(h->node)) : nullptr;
    });
}

void VS_CC freeNode(VSNode *node) noexcept {
    guarded("freeNode", [&] { detail::freeNodeRef(node, "freeNode"); });
}

const VSVideoInfo *VS_CC getVideoInfo(VSNode *node) noexcept {
    return guarded("getVideoInfo", [&]() -> const VSVideoInfo * {
        NodeRefHandle *h = detail::liveNodeRef(node, "getVideoInfo");
        // The info hangs on the node, not on the handle, so it stays valid after this reference is
        // freed if something else still holds the node.
        return h ? videoInfoOf(*h->node) : nullptr;
    });
}

}  // namespace lisselmark::host::api4
