// Fails to compile unless our declaration of the version 4 interface places
// every table member, structure field and constant that we use where the
// host's own header places it. Ours is read inside a namespace of its own so
// that the two can meet in one translation unit.
#include <stddef.h>
#include <stdint.h>

#include <VapourSynth4.h>

#undef VS_CC
#undef VS_NOEXCEPT
namespace ours {
#include "hostapi/api4/VapourSynth4.h"
}  // namespace ours

#include "hostapi/check/same_layout.h"

LM_SAME_PLACE(VSVideoFormat, colorFamily);
LM_SAME_PLACE(VSVideoFormat, sampleType);
LM_SAME_PLACE(VSVideoFormat, bitsPerSample);
LM_SAME_PLACE(VSVideoFormat, bytesPerSample);
LM_SAME_PLACE(VSVideoFormat, subSamplingW);
LM_SAME_PLACE(VSVideoFormat, subSamplingH);
LM_SAME_PLACE(VSVideoFormat, numPlanes);
// This size also decides where the fields of VSVideoInfo fall, because the format is embedded
// there by value.
LM_SAME_SIZE(VSVideoFormat);

LM_SAME_PLACE(VSVideoInfo, format);
LM_SAME_PLACE(VSVideoInfo, fpsNum);
LM_SAME_PLACE(VSVideoInfo, fpsDen);
LM_SAME_PLACE(VSVideoInfo, width);
LM_SAME_PLACE(VSVideoInfo, height);
LM_SAME_PLACE(VSVideoInfo, numFrames);
// The plugin fills this structure and the host reads it through a pointer, so both sides must
// agree on its full extent, including the padding at its end.
LM_SAME_SIZE(VSVideoInfo);

LM_SAME_PLACE(VSFilterDependency, source);
LM_SAME_PLACE(VSFilterDependency, requestPattern);
// The size is the step from one element to the next in the dependencies array. With eight-byte
// pointers it is 16, so the second entry must start at byte 16.
LM_SAME_SIZE(VSFilterDependency);

// The three registration calls are used before any other, so a misplaced one would already fail
// while the plugin loads.
LM_SAME_PLACE(VSPLUGINAPI, getAPIVersion);
LM_SAME_PLACE(VSPLUGINAPI, configPlugin);
LM_SAME_PLACE(VSPLUGINAPI, registerFunction);

LM_SAME_PLACE(VSAPI, createVideoFilter);
// Seven members come before this one, which puts it at offset 56 with eight-byte pointers and so
// checks the run of six placeholders ahead of it.
LM_SAME_PLACE(VSAPI, freeNode);
LM_SAME_PLACE(VSAPI, addNodeRef);
LM_SAME_PLACE(VSAPI, getVideoInfo);
LM_SAME_PLACE(VSAPI, newVideoFrame);
LM_SAME_PLACE(VSAPI, newVideoFrame2);
LM_SAME_PLACE(VSAPI, freeFrame);
LM_SAME_PLACE(VSAPI, addFrameRef);
LM_SAME_PLACE(VSAPI, getFramePropertiesRO);
LM_SAME_PLACE(VSAPI, getFramePropertiesRW);
LM_SAME_PLACE(VSAPI, getStride);
LM_SAME_PLACE(VSAPI, getReadPtr);
LM_SAME_PLACE(VSAPI, getWritePtr);
LM_SAME_PLACE(VSAPI, getVideoFrameFormat);
LM_SAME_PLACE(VSAPI, getFrameWidth);
LM_SAME_PLACE(VSAPI, getFrameHeight);
LM_SAME_PLACE(VSAPI, getFrameFilter);
LM_SAME_PLACE(VSAPI, requestFrameFilter);
LM_SAME_PLACE(VSAPI, setFilterError);
LM_SAME_PLACE(VSAPI, createMap);
LM_SAME_PLACE(VSAPI, freeMap);
LM_SAME_PLACE(VSAPI, clearMap);
LM_SAME_PLACE(VSAPI, mapSetError);
LM_SAME_PLACE(VSAPI, mapGetError);
LM_SAME_PLACE(VSAPI, mapNumElements);
LM_SAME_PLACE(VSAPI, mapGetType);
LM_SAME_PLACE(VSAPI, mapGetInt);
LM_SAME_PLACE(VSAPI, mapSetInt);
LM_SAME_PLACE(VSAPI, mapGetFloat);
LM_SAME_PLACE(VSAPI, mapSetFloat);
LM_SAME_PLACE(VSAPI, mapGetData);
LM_SAME_PLACE(VSAPI, mapGetDataSize);
LM_SAME_PLACE(VSAPI, mapSetData);
// Our table stops at this member, place 74 and offset 73 * 8 = 584 with eight-byte pointers. The
// host's table goes on, so the sizes of the two are not compared.
LM_SAME_PLACE(VSAPI, mapGetNode);

LM_SAME_VALUE(cfUndefined);
LM_SAME_VALUE(cfGray);
LM_SAME_VALUE(cfRGB);
LM_SAME_VALUE(cfYUV);
LM_SAME_VALUE(stInteger);
LM_SAME_VALUE(stFloat);
// Several names here also exist in version 3 with other numbers, so passing the version 3 check
// says nothing about these.
LM_SAME_VALUE(fmParallel);
LM_SAME_VALUE(fmParallelRequests);
LM_SAME_VALUE(fmUnordered);
LM_SAME_VALUE(fmFrameState);
LM_SAME_VALUE(arError);
LM_SAME_VALUE(arInitial);
LM_SAME_VALUE(arAllFramesReady);
LM_SAME_VALUE(rpGeneral);
LM_SAME_VALUE(rpNoFrameReuse);
LM_SAME_VALUE(rpStrictSpatial);
LM_SAME_VALUE(maReplace);
LM_SAME_VALUE(maAppend);
// These arrive as the int result of mapGetType, where a shifted number would make one property
// type look like another.
LM_SAME_VALUE(ptUnset);
LM_SAME_VALUE(ptInt);
LM_SAME_VALUE(ptFloat);
LM_SAME_VALUE(ptData);
LM_SAME_VALUE(ptFunction);
LM_SAME_VALUE(ptVideoNode);
LM_SAME_VALUE(ptAudioNode);
LM_SAME_VALUE(ptVideoFrame);
LM_SAME_VALUE(ptAudioFrame);
LM_SAME_VALUE(dtUnknown);
LM_SAME_VALUE(dtBinary);
LM_SAME_VALUE(dtUtf8);
LM_SAME_VALUE(pcModifiable);
