// The level the kernels run at: what LISSELMARK_ISA may ask for, and what is
// refused.

#include "platform/isa_level.h"

#include <gtest/gtest.h>

#include "platform/cpu_features.h"

namespace lisselmark {
namespace {

TEST(IsaLevel, BestLevelRunsAndScalarAlwaysDoes) {
    EXPECT_TRUE(isaLevelRuns(IsaLevel::Scalar));
    EXPECT_TRUE(isaLevelRuns(bestIsaLevel()));
    const std::vector<IsaLevel> runnable = runnableIsaLevels();
    ASSERT_FALSE(runnable.empty());
    EXPECT_EQ(runnable.front(), IsaLevel::Scalar);
    // A level runs only where it is built and the processor has it.
    const CpuFeatures& cpu = cpuFeatures();
    EXPECT_EQ(isaLevelRuns(IsaLevel::Avx2), isaLevelBuilt(IsaLevel::Avx2) && cpu.avx2 && cpu.fma);
    EXPECT_EQ(isaLevelRuns(IsaLevel::Avx512), isaLevelBuilt(IsaLevel::Avx512) && cpu.avx512 && cpu.avx2 && cpu.fma);
    EXPECT_EQ(isaLevelRuns(IsaLevel::Neon), isaLevelBuilt(IsaLevel::Neon) && cpu.neon);
    // Nothing faster is left unused.
    for (IsaLevel level : runnable) {
        if (level != IsaLevel::Scalar) {
            EXPECT_NE(bestIsaLevel(), IsaLevel::Scalar);
        }
    }
}

TEST(IsaLevel, ForcedValuesAreChosenOrRefused) {
    using Outcome = IsaChoice::Outcome;
    // Unset or empty: the best level.
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        const IsaChoice choice = chooseIsaLevel(unset);
        EXPECT_EQ(choice.outcome, Outcome::Chosen);
        EXPECT_EQ(choice.level, bestIsaLevel());
        EXPECT_TRUE(choice.requested.empty());
    }
    // Every level by its name: chosen where it runs, refused elsewhere.
    for (IsaLevel level : kAllIsaLevels) {
        const IsaChoice choice = chooseIsaLevel(isaLevelName(level));
        EXPECT_EQ(choice.level, level);
        EXPECT_EQ(choice.outcome, isaLevelRuns(level) ? Outcome::Chosen : Outcome::Unavailable) << isaLevelName(level);
        EXPECT_EQ(choice.requested, isaLevelName(level));
    }
    // Names are exact.
    for (const char* unknown : {"AVX2", "sse2", "avx", "avx2 ", "avx-512", "native"}) {
        const IsaChoice choice = chooseIsaLevel(unknown);
        EXPECT_EQ(choice.outcome, Outcome::Unknown) << unknown;
        EXPECT_EQ(choice.requested, unknown);
    }
}

TEST(IsaLevel, NamesForMessages) {
    EXPECT_EQ(isaLevelNames({kAllIsaLevels, kAllIsaLevels + 4}), "scalar, avx2, avx512, neon");
    EXPECT_EQ(isaLevelNames({IsaLevel::Scalar}), "scalar");
}

}  // namespace
}  // namespace lisselmark
