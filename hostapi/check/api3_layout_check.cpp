// Fails to compile unless our declaration of the version 3 interface places
// every table member, structure field and constant that we use where the
// host's own header places it. Ours is read inside a namespace of its own so
// that the two can meet in one translation unit.
#include <stddef.h>
#include <stdint.h>

#include <VapourSynth.h>

#undef VS_CC
#undef VS_NOEXCEPT
namespace ours {
#include "hostapi/api3/VapourSynth.h"
}  // namespace ours

#include "hostapi/check/same_layout.h"

// Each field has a line of its own because the size alone would not show two ints that had changed
// places.
LM_SAME_PLACE(VSFormat, name);
LM_SAME_PLACE(VSFormat, id);
LM_SAME_PLACE(VSFormat, colorFamily);
LM_SAME_PLACE(VSFormat, sampleType);
LM_SAME_PLACE(VSFormat, bitsPerSample);
LM_SAME_PLACE(VSFormat, bytesPerSample);
LM_SAME_PLACE(VSFormat, subSamplingW);
LM_SAME_PLACE(VSFormat, subSamplingH);
LM_SAME_PLACE(VSFormat, numPlanes);
// Covers what the lines above cannot: a further field after numPlanes would leave every listed
// offset unchanged and only make the structure larger.
LM_SAME_SIZE(VSFormat);

LM_SAME_PLACE(VSVideoInfo, format);
LM_SAME_PLACE(VSVideoInfo, fpsNum);
LM_SAME_PLACE(VSVideoInfo, fpsDen);
LM_SAME_PLACE(VSVideoInfo, width);
LM_SAME_PLACE(VSVideoInfo, height);
LM_SAME_PLACE(VSVideoInfo, numFrames);
LM_SAME_PLACE(VSVideoInfo, flags);
LM_SAME_SIZE(VSVideoInfo);

// The members with a real signature are listed and the placeholders are not. A placeholder too
// many or too few still shows, as it shifts each later member by one pointer. With eight-byte
// pointers this fourth member belongs at offset 3 * 8 = 24.
LM_SAME_PLACE(VSAPI, cloneFrameRef);
LM_SAME_PLACE(VSAPI, cloneNodeRef);
LM_SAME_PLACE(VSAPI, freeFrame);
LM_SAME_PLACE(VSAPI, freeNode);
LM_SAME_PLACE(VSAPI, newVideoFrame);
LM_SAME_PLACE(VSAPI, createFilter);
LM_SAME_PLACE(VSAPI, setError);
LM_SAME_PLACE(VSAPI, getError);
LM_SAME_PLACE(VSAPI, setFilterError);
LM_SAME_PLACE(VSAPI, registerFormat);
LM_SAME_PLACE(VSAPI, getFrame);
LM_SAME_PLACE(VSAPI, getFrameFilter);
LM_SAME_PLACE(VSAPI, requestFrameFilter);
LM_SAME_PLACE(VSAPI, getStride);
LM_SAME_PLACE(VSAPI, getReadPtr);
LM_SAME_PLACE(VSAPI, getWritePtr);
LM_SAME_PLACE(VSAPI, createMap);
LM_SAME_PLACE(VSAPI, freeMap);
LM_SAME_PLACE(VSAPI, clearMap);
LM_SAME_PLACE(VSAPI, getVideoInfo);
LM_SAME_PLACE(VSAPI, setVideoInfo);
LM_SAME_PLACE(VSAPI, getFrameFormat);
LM_SAME_PLACE(VSAPI, getFrameWidth);
LM_SAME_PLACE(VSAPI, getFrameHeight);
LM_SAME_PLACE(VSAPI, getFramePropsRO);
LM_SAME_PLACE(VSAPI, getFramePropsRW);
LM_SAME_PLACE(VSAPI, propNumElements);
LM_SAME_PLACE(VSAPI, propGetType);
LM_SAME_PLACE(VSAPI, propGetInt);
LM_SAME_PLACE(VSAPI, propGetFloat);
LM_SAME_PLACE(VSAPI, propGetData);
LM_SAME_PLACE(VSAPI, propGetDataSize);
LM_SAME_PLACE(VSAPI, propGetNode);
LM_SAME_PLACE(VSAPI, propSetInt);
LM_SAME_PLACE(VSAPI, propSetFloat);
LM_SAME_PLACE(VSAPI, propSetData);
LM_SAME_PLACE(VSAPI, propSetNode);
// The last member of the table, at offset 65 * 8 = 520 with eight-byte pointers. Only this line
// notices a slip among the four placeholders after propSetNode.
LM_SAME_PLACE(VSAPI, newVideoFrame2);

// The constants reach the host as plain ints, so a wrong number would disturb neither an offset
// nor a function type and has to be compared by value.
LM_SAME_VALUE(cmGray);
LM_SAME_VALUE(cmRGB);
LM_SAME_VALUE(cmYUV);
LM_SAME_VALUE(stInteger);
LM_SAME_VALUE(stFloat);
LM_SAME_VALUE(fmParallel);
LM_SAME_VALUE(fmParallelRequests);
LM_SAME_VALUE(fmUnordered);
LM_SAME_VALUE(fmSerial);
LM_SAME_VALUE(arError);
LM_SAME_VALUE(arInitial);
LM_SAME_VALUE(arFrameReady);
LM_SAME_VALUE(arAllFramesReady);
LM_SAME_VALUE(paReplace);
LM_SAME_VALUE(paAppend);
LM_SAME_VALUE(paTouch);
