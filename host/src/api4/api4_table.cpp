// The API 4 table, filled by member name.
#include "api4/api4_functions.h"
#include "api4/api4_support.h"

namespace lisselmark::host::api4 {

namespace {

VSAPI makeTable() {
    VSAPI api{};
    api.createVideoFilter = &createVideoFilter;
    api.requestFrameFilter = &requestFrameFilter;
    api.getFrameFilter = &getFrameFilter;
    api.setFilterError = &setFilterError;

    api.addNodeRef = &addNodeRef;
    api.freeNode = &freeNode;
    api.getVideoInfo = &getVideoInfo;

    api.newVideoFrame = &newVideoFrame;
    api.newVideoFrame2 = &newVideoFrame2;
    api.addFrameRef = &addFrameRef;
    api.freeFrame = &freeFrame;
    api.getReadPtr = &getReadPtr;
    api.getWritePtr = &getWritePtr;
    api.getStride = &getStride;
    api.getFrameWidth = &getFrameWidth;
    api.getFrameHeight = &getFrameHeight;
    api.getVideoFrameFormat = &getVideoFrameFormat;
    api.getFramePropertiesRO = &getFramePropertiesRO;
    api.getFramePropertiesRW = &getFramePropertiesRW;

    api.createMap = &createMap;
    api.freeMap = &freeMap;
    api.clearMap = &clearMap;
    api.mapSetError = &mapSetError;
    api.mapGetError = &mapGetError;
    api.mapNumElements = &mapNumElements;
    api.mapGetType = &mapGetType;
    api.mapGetInt = &mapGetInt;
    api.mapGetFloat = &mapGetFloat;
    api.mapGetData = &mapGetData;
    api.mapGetDataSize = &mapGetDataSize;
    api.mapGetNode = &mapGetNode;
    api.mapSetInt = &mapSetInt;
    api.mapSetFloat = &mapSetFloat;
    api.mapSetData = &mapSetData;
    api.mapSetNode = &mapSetNode;
    return api;
}

}  // namespace

const VSAPI *table() noexcept {
    // Built once and never changed.
    static const VSAPI api = makeTable();
    return &api;
}

}  // namespace lisselmark::host::api4
