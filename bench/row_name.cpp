/*
 * Builds the slash-separated row names and decides which instruction levels are measured. The
 * rowName overload with a content feeds the one with a level, which feeds the one that joins the
 * parts. filterLevel and benchLevels both consult the environment, but fall back differently.
 */
#include "bench_rows.h"

namespace lisselmark::bench {

// "median", 16 bits, no d2 and d = 5 give "median/16bit/d2=0/d=5"; 32 bits read "float".
std::string rowName(const std::string& estimator, int bits, bool d2, int d, const std::string& variant) {
    const std::string width = bits == 32 ? "float" : std::to_string(bits) + "bit";
    std::string name = estimator + "/" + width + "/d2=" + (d2 ? "1" : "0") + "/d=" + std::to_string(d);
    if (!variant.empty()) name += "/" + variant;
    return name;
}

std::string rowName(const std::string& estimator, int bits, bool d2, int d, IsaLevel level,
                    const std::string& variant) {
    return rowName(estimator, bits, d2, d,
                   variant.empty() ? isaLevelName(level) : isaLevelName(level) + ("/" + variant));
}

std::string rowName(const std::string& estimator, int bits, bool d2, int d, IsaLevel level,
                    const FrameContent& content, const std::string& variant) {
    return rowName(estimator, bits, d2, d, level, variant.empty() ? content.name() : variant + "/" + content.name());
}

IsaLevel filterLevel() {
    const IsaChoice choice = chooseIsaLevelFromEnvironment();
    return choice.outcome == IsaChoice::Outcome::Chosen ? choice.level : bestIsaLevel();
}

// A requested level that was not chosen gives an empty list, so loops over it register nothing.
std::vector<IsaLevel> benchLevels() {
    const IsaChoice forced = chooseIsaLevelFromEnvironment();
    if (forced.requested.empty()) return runnableIsaLevels();
    if (forced.outcome != IsaChoice::Outcome::Chosen) return {};
    return {forced.level};
}

}  // namespace lisselmark::bench
