// The API 3 table, filled by member name.
#include "api3/api3_functions.h"
#include "api3/api3_support.h"

namespace lisselmark::host::api3 {

namespace {

VSAPI makeTable() {
    VSAPI api{};
    api.createFilter = &createFilter;
    api.setVideoInfo = &setVideoInfo;
    api.requestFrameFilter = &requestFrameFilter;
    api.getFrameFilter = &getFrameFilter;
    api.setFilterError = &setFilterError;
    api.getFrame = &getFrame;

    api.cloneNodeRef = &cloneNodeRef;
    api.freeNode = &freeNode;
    api.getVideoInfo = &getVideoInfo;

    api.registerFormat = &registerFormat;

    api.newVideoFrame = &newVideoFrame;
    api.newVideoFrame2 = &newVideoFrame2;
    api.cloneFrameRef = &cloneFrameRef;
    api.freeFrame = &freeFrame;
    api.getReadPtr = &getReadPtr;
    api.getWritePtr = &getWritePtr;
    api.getStride = &getStride;
    api.getFrameWidth = &getFrameWidth;
    api.getFrameHeight = &getFrameHeight;
    api.getFrameFormat = &getFrameFormat;
    api.getFramePropsRO = &getFramePropsRO;
    api.getFramePropsRW = &getFramePropsRW;

    api.createMap = &createMap;
    api.freeMap = &freeMap;
    api.clearMap = &clearMap;
    api.setError = &setError;
    api.getError = &getError;
    api.propNumElements = &propNumElements;
    api.propGetType = &propGetType;
    api.propGetInt = &propGetInt;
    api.propGetFloat = &propGetFloat;
    api.propGetData = &propGetData;
    api.propGetDataSize = &propGetDataSize;
    api.propGetNode = &propGetNode;
    api.propSetInt = &propSetInt;
    api.propSetFloat = &propSetFloat;
    api.propSetData = &propSetData;
    api.propSetNode = &propSetNode;
    return api;
}

}  // namespace

const VSAPI *table() noexcept {
    // Built once and never changed.
    static const VSAPI api = makeTable();
    return &api;
}

}  // namespace lisselmark::host::api3
