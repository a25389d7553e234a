// Linked into the suites that run the filter end to end, which ctest runs
// once per level with LISSELMARK_ISA set (tests/CMakeLists.txt): where the
// machine lacks the level asked for, every test is skipped, naming it.

#include <gtest/gtest.h>

#include "platform/isa_level.h"

namespace lisselmark::test {
namespace {

class ForcedLevel : public ::testing::Environment {
public:
    void SetUp() override {
        const IsaChoice choice = chooseIsaLevelFromEnvironment();
        ASSERT_NE(choice.outcome, IsaChoice::Outcome::Unknown)
            << "LISSELMARK_ISA=" << choice.requested << " names no level";
        if (choice.outcome == IsaChoice::Outcome::Unavailable)
            GTEST_SKIP() << "this machine or build lacks the " << choice.requested << " level";
    }
};

const ::testing::Environment* const kForcedLevel = ::testing::AddGlobalTestEnvironment(new ForcedLevel);

}  // namespace
}  // namespace lisselmark::test
