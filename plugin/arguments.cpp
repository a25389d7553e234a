/*
 * Checks the source clip and the pre-processed clip during creation, using only ClipFacts so that
 * the host interface does not matter. Each function stops at the first violation, and the order
 * counts: the plane sizes are computed only once format and dimensions are known to be constant.
 */
#include "plugin/arguments.h"

#include <cstdio>

namespace lisselmark {

bool checkSourceClip(const ClipFacts& clip, const std::int32_t diameter[3], std::string& error) {
    if (!clip.constantFormat) {
        error = messages::kConstantFormat;
        return false;
    }
    // Both type and depth must fit: 16-bit float and 32-bit integer clips are refused.
    const bool integer = clip.sampleType == 0 && clip.bitsPerSample >= 8 && clip.bitsPerSample <= 16;
    const bool float32 = clip.sampleType == 1 && clip.bitsPerSample == 32;
    if (!integer && !float32) {
        error = messages::kSampleType;
        return false;
    }
    if (clip.width == 0 || clip.height == 0) {
        error = messages::kConstantDimensions;
        return false;
    }
    if (clip.width % 2 != 0 || clip.height % 2 != 0) {
        error = messages::kEvenDimensions;
        return false;
    }
    for (int i = 0; i < clip.numPlanes && i < 3; ++i) {
        // Chroma planes are measured after subsampling: 1920x1080 with both shifts at 1 gives
        // 960x540, so a chroma diameter of 539 passes and 541 fails. Planes the user has not
        // selected are checked too.
        const int planeWidth = i == 0 ? clip.width : clip.width >> clip.subSamplingW;
        const int planeHeight = i == 0 ? clip.height : clip.height >> clip.subSamplingH;
        if (diameter[i] >= planeWidth || diameter[i] >= planeHeight) {
            char buffer[messages::kPlaneDiameterBufferSize];
            std::snprintf(buffer, sizeof buffer, messages::kPlaneDiameterFormat, i, i);
            error = buffer;
            return false;
        }
    }
    return true;
}

const char* checkPreprocessedClip(const ClipFacts& clip, const ClipFacts& pp, bool sameFormat) {
    if (!sameFormat) return messages::kPpFormat;
    if (clip.width != pp.width || clip.height != pp.height) return messages::kPpDimensions;
    if (clip.numFrames != pp.numFrames) return messages::kPpFrames;
    return nullptr;
}

}  // namespace lisselmark
