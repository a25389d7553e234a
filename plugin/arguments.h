#ifndef LISSELMARK_PLUGIN_ARGUMENTS_H
#define LISSELMARK_PLUGIN_ARGUMENTS_H

#include <cstdint>
#include <limits>
#include <string>

#include "plugin/messages.h"
#include "weights/kernels.h"

namespace lisselmark {

// Integer arguments arrive as 64-bit values and are narrowed with saturation.
inline std::int32_t saturateToInt32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// What an argument that is not given stands for (per-plane lists: plane 0).
namespace defaults {
inline constexpr std::int32_t kDiameter = 5;
inline constexpr double kSdev = 1.4;
inline constexpr double kIdev = 7.0;
inline constexpr double kCs = 1.0;
inline constexpr std::int32_t kKernS = 2;
inline constexpr std::int32_t kKernI = 2;
inline constexpr std::int32_t kResType = 0;
}  // namespace defaults

// The facts about a clip that creation checks, whatever the host interface.
struct ClipFacts {
    bool constantFormat = false;
    int sampleType = 0;  // 0 = integer, 1 = float
    int bitsPerSample = 0;
    int subSamplingW = 0;
    int subSamplingH = 0;
    int numPlanes = 0;
    int width = 0;   // 0 when it varies
    int height = 0;  // 0 when it varies
    int numFrames = 0;
};

// Reads the per-plane and scalar arguments in the order they are checked
// into the filter's record and returns the message of the first violation, or
// nullptr. `iDev` receives idev as given, before any scaling. `Map` offers
//   bool getInt(const char* key, int index, std::int64_t& value) const
//   bool getFloat(const char* key, int index, double& value) const
// each returning false when the value is not given.
template <class Map, class Record>
const char* readScalarArguments(const Map& in, Record& args) {
    // A missing element takes the previous plane's value; plane 0 the default.
    std::int32_t diameter = defaults::kDiameter;
    double sdev = defaults::kSdev, idev = defaults::kIdev, cs = defaults::kCs;
    for (int i = 0; i < 3; ++i) {
        std::int64_t intValue;
        double floatValue;
        if (in.getInt("diameter", i, intValue)) diameter = saturateToInt32(intValue);
        if (in.getFloat("sdev", i, floatValue)) sdev = floatValue;
        if (in.getFloat("idev", i, floatValue)) idev = floatValue;
        if (in.getFloat("cs", i, floatValue)) cs = floatValue;
        args.diameter[i] = diameter;
        args.sDev[i] = sdev;
        args.iDev[i] = idev;
        args.cs[i] = cs;
        if (diameter < 2 || diameter % 2 == 0) return messages::kDiameter;
        // "Not at least 0" rather than "below 0", so that NaN is refused too.
        if (!(sdev >= 0.0)) return messages::kSdev;
        if (!(idev >= 0.0)) return messages::kIdev;
        if (!(cs >= 0.0)) return messages::kCs;
    }

    std::int64_t v;
    args.d2 = in.getInt("d2", 0, v) && v != 0;  // tested on the 64-bit value
    args.kernS = in.getInt("kerns", 0, v) ? saturateToInt32(v) : defaults::kKernS;
    if (args.kernS < 0 || args.kernS >= kKernelCount) return messages::kKerns;
    args.kernI = in.getInt("kerni", 0, v) ? saturateToInt32(v) : defaults::kKernI;
    if (args.kernI < 0 || args.kernI >= kKernelCount) return messages::kKerni;
    args.resType = in.getInt("restype", 0, v) ? saturateToInt32(v) : defaults::kResType;
    if (args.resType < 0 || args.resType > 3) return messages::kRestype;
    return nullptr;
}

// Format, size and per-plane diameter checks of the source clip. Returns
// false with the message in `error` at the first violation.
bool checkSourceClip(const ClipFacts& clip, const std::int32_t diameter[3], std::string& error);

// Reads `planes`: all three flags when it is absent or empty, otherwise the
// listed planes, each once and below the clip's plane count. `Map` offers
//   int numElements(const char* key) const
//   std::int64_t getIntRequired(const char* key, int index) const
template <class Map>
const char* readPlanes(const Map& in, int numPlanes, std::int32_t process[3]) {
    const int count = in.numElements("planes");
    if (count <= 0) {
        process[0] = process[1] = process[2] = 1;
        return nullptr;
    }
    process[0] = process[1] = process[2] = 0;
    for (int k = 0; k < count; ++k) {
        const std::int64_t plane = in.getIntRequired("planes", k);
        if (plane < 0 || saturateToInt32(plane) >= numPlanes) return messages::kPlaneOutOfRange;
        if (process[plane]) return messages::kPlaneTwice;
        process[plane] = 1;
    }
    return nullptr;
}

// Checks of the pre-processed clip against the source; `sameFormat` is
// decided by the host interface's own notion of format identity.
const char* checkPreprocessedClip(const ClipFacts& clip, const ClipFacts& pp, bool sameFormat);

}  // namespace lisselmark

#endif
