#ifndef LISSELMARK_PLATFORM_ISA_LEVEL_H
#define LISSELMARK_PLATFORM_ISA_LEVEL_H

#include <string>
#include <vector>

namespace lisselmark {

// The instruction-set levels the kernels are built for. Every level gives the
// same output, bit for bit; the scalar one is the reference.
enum class IsaLevel { Scalar, Avx2, Avx512, Neon };

inline constexpr IsaLevel kAllIsaLevels[] = {IsaLevel::Scalar, IsaLevel::Avx2, IsaLevel::Avx512, IsaLevel::Neon};

// The level whose kernels `level` uses where it has none of its own: AVX-512
// falls through to AVX2, AVX2 and NEON to scalar. The scalar level has every
// kernel and falls through to nothing (returns itself).
constexpr IsaLevel fallThroughLevel(IsaLevel level) {
    return level == IsaLevel::Avx512 ? IsaLevel::Avx2 : IsaLevel::Scalar;
}

// "scalar", "avx2", "avx512" or "neon": the names LISSELMARK_ISA takes.
const char* isaLevelName(IsaLevel level);

// Whether this build holds kernels for `level` (scalar: always).
bool isaLevelBuilt(IsaLevel level);

// Whether `level` is built and this processor and operating system run it.
bool isaLevelRuns(IsaLevel level);

// The levels that run here, scalar first.
std::vector<IsaLevel> runnableIsaLevels();

// The fastest level that runs here.
IsaLevel bestIsaLevel();

// The level to use when `forced` (the value of LISSELMARK_ISA, or null when
// it is not set) asks for one.
struct IsaChoice {
    enum class Outcome { Chosen, Unknown, Unavailable };
    Outcome outcome = Outcome::Chosen;
    IsaLevel level = IsaLevel::Scalar;
    std::string requested;  // the value asked for; empty when none was
};
IsaChoice chooseIsaLevel(const char* forced);

// chooseIsaLevel of the environment's LISSELMARK_ISA.
IsaChoice chooseIsaLevelFromEnvironment();

// The names of all levels ("scalar, avx2, avx512, neon") or of those that
// run here, for messages.
std::string isaLevelNames(const std::vector<IsaLevel>& levels);

}  // namespace lisselmark

#endif
