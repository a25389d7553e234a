// The API 3 table, filled member by member in the table's order. A member
// that the built-in host does not provide aborts, naming itself, when called.
#include "api3/api3_functions.h"
#include "api3/api3_support.h"
#include "internal/violation.h"

namespace lisselmark::host::api3 {

namespace {

// Plugins reach members by their offset in the struct, so its size has to be exactly 66 pointers,
// or 528 bytes where a pointer takes 8. A header with more or fewer members stops the build here,
// which is the cue to revisit makeTable.
static_assert(sizeof(VSAPI) == 66 * sizeof(void *), "the table has one pointer per member");

#define LM_UNUSED_MEMBER(member) api.member = [] { detail::abortOnUnusedMember("API 3 VSAPI", #member); }

// The braces set every pointer to null first, and the 66 assignments then cover each member once.
// Assignments go by name, so their order has no effect at run time, but keeping the header's order
// makes a gap easy to spot. A member left out would stay null, and calling it would not name the
// missing operation.
VSAPI makeTable() {
    VSAPI api{};
    LM_UNUSED_MEMBER(createCore);
    LM_UNUSED_MEMBER(freeCore);
    LM_UNUSED_MEMBER(getCoreInfo);
    api.cloneFrameRef = &cloneFrameRef;
    api.cloneNodeRef = &cloneNodeRef;
    LM_UNUSED_MEMBER(cloneFuncRef);
    api.freeFrame = &freeFrame;
    api.freeNode = &freeNode;
    LM_UNUSED_MEMBER(freeFunc);
    api.newVideoFrame = &newVideoFrame;
    LM_UNUSED_MEMBER(copyFrame);
    LM_UNUSED_MEMBER(copyFrameProps);
    // API 3 plugins register their functions through the callback that loadPlugin passes to their
    // entry point, not through this member.
    LM_UNUSED_MEMBER(registerFunction);
    LM_UNUSED_MEMBER(getPluginById);
    LM_UNUSED_MEMBER(getPluginByNs);
    LM_UNUSED_MEMBER(getPlugins);
    LM_UNUSED_MEMBER(getFunctions);
    api.createFilter = &createFilter;
    api.setError = &setError;
    api.getError = &getError;
    api.setFilterError = &setFilterError;
    LM_UNUSED_MEMBER(invoke);
    LM_UNUSED_MEMBER(getFormatPreset);
    api.registerFormat = &registerFormat;
    api.getFrame = &getFrame;
    LM_UNUSED_MEMBER(getFrameAsync);
    api.getFrameFilter = &getFrameFilter;
    api.requestFrameFilter = &requestFrameFilter;
    LM_UNUSED_MEMBER(queryCompletedFrame);
    LM_UNUSED_MEMBER(releaseFrameEarly);
    api.getStride = &getStride;
    api.getReadPtr = &getReadPtr;
    api.getWritePtr = &getWritePtr;
    LM_UNUSED_MEMBER(createFunc);
    LM_UNUSED_MEMBER(callFunc);
    api.createMap = &createMap;
    api.freeMap = &freeMap;
    api.clearMap = &clearMap;
    api.getVideoInfo = &getVideoInfo;
    api.setVideoInfo = &setVideoInfo;
    api.getFrameFormat = &getFrameFormat;
    api.getFrameWidth = &getFrameWidth;
    api.getFrameHeight = &getFrameHeight;
    api.getFramePropsRO = &getFramePropsRO;
    api.getFramePropsRW = &getFramePropsRW;
    LM_UNUSED_MEMBER(propNumKeys);
    LM_UNUSED_MEMBER(propGetKey);
    api.propNumElements = &propNumElements;
    api.propGetType = &propGetType;
    api.propGetInt = &propGetInt;
    api.propGetFloat = &propGetFloat;
    api.propGetData = &propGetData;
    api.propGetDataSize = &propGetDataSize;
    api.propGetNode = &propGetNode;
    LM_UNUSED_MEMBER(propGetFrame);
    LM_UNUSED_MEMBER(propGetFunc);
    LM_UNUSED_MEMBER(propDeleteKey);
    api.propSetInt = &propSetInt;
    api.propSetFloat = &propSetFloat;
    api.propSetData = &propSetData;
    api.propSetNode = &propSetNode;
    LM_UNUSED_MEMBER(propSetFrame);
    LM_UNUSED_MEMBER(propSetFunc);
    LM_UNUSED_MEMBER(setMaxCacheSize);
    LM_UNUSED_MEMBER(getOutputIndex);
    // This is the struct's last member, which is why it is not listed beside newVideoFrame.
    api.newVideoFrame2 = &newVideoFrame2;
    return api;
}

#undef LM_UNUSED_MEMBER

}  // namespace

const VSAPI *table() noexcept {
    // Built once and never changed.
    static const VSAPI api = makeTable();
    // The table has static storage, so each call returns the same address and plugins may keep the
    // pointer. The language makes the first initialization safe when several threads arrive at
    // once.
    return &api;
}

}  // namespace lisselmark::host::api3
