/*
 * Decides which instruction-set level the kernels should use. A level runs only if it was built in
 * and cpuFeatures() reports all it needs; isaLevelRuns() joins both tests, and the listing, the
 * best level and the choice all rest on it. A request that cannot be met is reported in the
 * outcome, not replaced by the best level.
 */
#include "platform/isa_level.h"

#include <cstdlib>
#include <cstring>

#include "platform/cpu_features.h"

namespace lisselmark {

const char* isaLevelName(IsaLevel level) {
    switch (level) {
    case IsaLevel::Scalar: return "scalar";
    case IsaLevel::Avx2: return "avx2";
    case IsaLevel::Avx512: return "avx512";
    case IsaLevel::Neon: return "neon";
    }
    return "unknown";
}

// The build system defines LISSELMARK_BUILT_<LEVEL> for every vector level
// whose kernels it compiles (cmake/VectorLevels.cmake).
bool isaLevelBuilt(IsaLevel level) {
    switch (level) {
    case IsaLevel::Scalar: return true;
    case IsaLevel::Avx2: return LISSELMARK_BUILT_AVX2 != 0;
    case IsaLevel::Avx512: return LISSELMARK_BUILT_AVX512 != 0;
    case IsaLevel::Neon: return LISSELMARK_BUILT_NEON != 0;
    }
    return false;
}

bool isaLevelRuns(IsaLevel level) {
    if (!isaLevelBuilt(level)) return false;
    const CpuFeatures& cpu = cpuFeatures();
    switch (level) {
    case IsaLevel::Scalar: return true;
    case IsaLevel::Avx2:
        // AVX2 and FMA are reported separately; the kernels need both.
        return cpu.avx2 && cpu.fma;
    case IsaLevel::Avx512: return cpu.avx512 && cpu.avx2 && cpu.fma;
    case IsaLevel::Neon: return cpu.neon;
    }
    return false;
}

std::vector<IsaLevel> runnableIsaLevels() {
    std::vector<IsaLevel> levels;
    for (IsaLevel level : kAllIsaLevels)
        if (isaLevelRuns(level)) levels.push_back(level);
    return levels;
}

IsaLevel bestIsaLevel() {
    // Tried from the widest vectors down; Scalar needs no test, as it always runs.
    for (IsaLevel level : {IsaLevel::Avx512, IsaLevel::Avx2, IsaLevel::Neon})
        if (isaLevelRuns(level)) return level;
    return IsaLevel::Scalar;
}

IsaChoice chooseIsaLevel(const char* forced) {
    IsaChoice choice;
    // An unset and an empty variable mean the same: no request.
    if (forced == nullptr || *forced == '\0') {
        choice.level = bestIsaLevel();
        return choice;
    }
    choice.requested = forced;
    for (IsaLevel level : kAllIsaLevels) {
        // The match is exact and case matters, so "AVX2" ends as Unknown.
        if (std::strcmp(forced, isaLevelName(level)) != 0) continue;
        // The level is set even when it is then refused, so callers must check the outcome before
        // using it.
        choice.level = level;
        // A level the processor lacks is refused, never run.
        if (!isaLevelRuns(level)) choice.outcome = IsaChoice::Outcome::Unavailable;
        return choice;
    }
    // The level stays at its Scalar default here, with the text asked for kept in requested.
    choice.outcome = IsaChoice::Outcome::Unknown;
    return choice;
}

IsaChoice chooseIsaLevelFromEnvironment() { return chooseIsaLevel(std::getenv("LISSELMARK_ISA")); }

std::string isaLevelNames(const std::vector<IsaLevel>& levels) {
    std::string names;
    for (IsaLevel level : levels) {
        // The separator goes before every name but the first; an empty list gives an empty string.
        if (!names.empty()) names += ", ";
        names += isaLevelName(level);
    }
    return names;
}

}  // namespace lisselmark
