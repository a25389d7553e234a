// The API 4 table, filled member by member in the table's order. A member
// that the built-in host does not provide aborts, naming itself, when called.
#include "api4/api4_functions.h"
#include "api4/api4_support.h"
#include "internal/violation.h"

namespace lisselmark::host::api4 {

namespace {

// Stops the build when the header's member count changes, so that makeTable gets revisited. With
// 8-byte pointers the table is 592 bytes. Only the size is checked, not that each member is
// filled.
static_assert(sizeof(VSAPI) == 74 * sizeof(void *), "the table has one pointer per member");

// A lambda without captures converts to a plain function pointer, and #member turns the name into
// text for the abort message. The lambda takes no parameters and returns nothing, so it fits only
// members declared that way.
#define LM_UNUSED_MEMBER(member) api.member = [] { detail::abortOnUnusedMember("API 4 VSAPI", #member); }

// Starts from an all-null table and assigns each of the 74 members once, either to a function or
// to an aborting stub. A member left out would stay null, and calling it would crash without
// naming it. Assignment is by name, so the order here is for comparison with the header and does
// not affect the layout.
VSAPI makeTable() {
    VSAPI api{};
    // The compiler checks each function's signature and calling convention against its member
    // here, so a declaration that drifts from the header fails to build.
    api.createVideoFilter = &createVideoFilter;
    LM_UNUSED_MEMBER(createVideoFilter2);
    LM_UNUSED_MEMBER(createAudioFilter);
    LM_UNUSED_MEMBER(createAudioFilter2);
    LM_UNUSED_MEMBER(setLinearFilter);
    LM_UNUSED_MEMBER(setCacheMode);
    LM_UNUSED_MEMBER(setCacheOptions);
    api.freeNode = &freeNode;
    api.addNodeRef = &addNodeRef;
    LM_UNUSED_MEMBER(getNodeType);
    api.getVideoInfo = &getVideoInfo;
    LM_UNUSED_MEMBER(getAudioInfo);
    api.newVideoFrame = &newVideoFrame;
    api.newVideoFrame2 = &newVideoFrame2;
    LM_UNUSED_MEMBER(newAudioFrame);
    LM_UNUSED_MEMBER(newAudioFrame2);
    api.freeFrame = &freeFrame;
    api.addFrameRef = &addFrameRef;
    LM_UNUSED_MEMBER(copyFrame);
    api.getFramePropertiesRO = &getFramePropertiesRO;
    api.getFramePropertiesRW = &getFramePropertiesRW;
    api.getStride = &getStride;
    api.getReadPtr = &getReadPtr;
    api.getWritePtr = &getWritePtr;
    api.getVideoFrameFormat = &getVideoFrameFormat;
    LM_UNUSED_MEMBER(getAudioFrameFormat);
    LM_UNUSED_MEMBER(getFrameType);
    api.getFrameWidth = &getFrameWidth;
    api.getFrameHeight = &getFrameHeight;
    LM_UNUSED_MEMBER(getFrameLength);
    LM_UNUSED_MEMBER(getVideoFormatName);
    LM_UNUSED_MEMBER(getAudioFormatName);
    LM_UNUSED_MEMBER(queryVideoFormat);
    LM_UNUSED_MEMBER(queryAudioFormat);
    LM_UNUSED_MEMBER(queryVideoFormatID);
    LM_UNUSED_MEMBER(getVideoFormatByID);
    LM_UNUSED_MEMBER(getFrame);
    LM_UNUSED_MEMBER(getFrameAsync);
    api.getFrameFilter = &getFrameFilter;
    api.requestFrameFilter = &requestFrameFilter;
    LM_UNUSED_MEMBER(releaseFrameEarly);
    LM_UNUSED_MEMBER(cacheFrame);
    api.setFilterError = &setFilterError;
    LM_UNUSED_MEMBER(createFunction);
    LM_UNUSED_MEMBER(freeFunction);
    LM_UNUSED_MEMBER(addFunctionRef);
    LM_UNUSED_MEMBER(callFunction);
    api.createMap = &createMap;
    api.freeMap = &freeMap;
    api.clearMap = &clearMap;
    LM_UNUSED_MEMBER(copyMap);
    api.mapSetError = &mapSetError;
    api.mapGetError = &mapGetError;
    LM_UNUSED_MEMBER(mapNumKeys);
    LM_UNUSED_MEMBER(mapGetKey);
    LM_UNUSED_MEMBER(mapDeleteKey);
    api.mapNumElements = &mapNumElements;
    api.mapGetType = &mapGetType;
    LM_UNUSED_MEMBER(mapSetEmpty);
    api.mapGetInt = &mapGetInt;
    LM_UNUSED_MEMBER(mapGetIntSaturated);
    LM_UNUSED_MEMBER(mapGetIntArray);
    api.mapSetInt = &mapSetInt;
    LM_UNUSED_MEMBER(mapSetIntArray);
    api.mapGetFloat = &mapGetFloat;
    LM_UNUSED_MEMBER(mapGetFloatSaturated);
    LM_UNUSED_MEMBER(mapGetFloatArray);
    api.mapSetFloat = &mapSetFloat;
    LM_UNUSED_MEMBER(mapSetFloatArray);
    api.mapGetData = &mapGetData;
    api.mapGetDataSize = &mapGetDataSize;
    // Goes with mapSetData, which checks the type hint but does not store it, so there is no hint
    // to give back.
    LM_UNUSED_MEMBER(mapGetDataTypeHint);
    api.mapSetData = &mapSetData;
    api.mapGetNode = &mapGetNode;
    return api;
}

#undef LM_UNUSED_MEMBER

}  // namespace

// The static is initialised on the first call, and the language makes that safe when several
// threads arrive together. Later calls return the same address, so a plugin may keep the pointer.
const VSAPI *table() noexcept {
    // Built once and never changed.
    static const VSAPI api = makeTable();
    return &api;
}

}  // namespace lisselmark::host::api4
