// The vector layer of every level this machine runs, operation by operation
// against the scalar expressions (vector_operation_checks.cpp, compiled once
// per level).

#include <gtest/gtest.h>

#include <ios>
#include <sstream>
#include <string>

#include "platform/isa_level.h"
#include "tests/platform/vector_operation_checks.h"

namespace lisselmark {
namespace {

class VectorOperations : public ::testing::TestWithParam<IsaLevel> {};

// In gtest a test may run with a message but not with a typed reason, so this turns one failing
// lane into the text shown for it.
std::string describe(const VectorOperationFailure& failure) {
    std::ostringstream text;
    // Hex floats print a double exactly, so a got and an expected that differ only in the last bit
    // still read differently.
    text << std::hexfloat << failure.operation << ", lane " << failure.lane << ", inputs " << failure.inputs[0]
         << " " << failure.inputs[1] << " " << failure.inputs[2] << ": got " << failure.got << ", expected "
         << failure.expected;
    return text.str();
}

TEST_P(VectorOperations, EachMatchesItsScalarExpressionOnEdgeInputs) {
    const IsaLevel level = GetParam();
    // The skip must come before run, whose code is built with this level's instructions.
    if (!isaLevelRuns(level)) GTEST_SKIP() << "this machine or build lacks the " << isaLevelName(level) << " level";
    const VectorOperationChecks* checks = LISSELMARK_OWN_TABLE_OF(vectorOperationChecks, level);
    ASSERT_NE(checks, nullptr);
    VectorOperationReport report;
    checks->run(report);
    // A run that checked nothing would also report zero failures, so a minimum number of lanes is
    // required.
    EXPECT_GT(report.lanesChecked, 10000);
    EXPECT_EQ(report.failures, 0);
    // failures may exceed the array: with 30 of them the loop stops after first[23].
    for (int n = 0; n < report.failures && n < VectorOperationReport::kKept; ++n)
        ADD_FAILURE() << describe(report.first[n]);
}

INSTANTIATE_TEST_SUITE_P(Levels, VectorOperations, ::testing::ValuesIn(kAllIsaLevels),
                         [](const ::testing::TestParamInfo<IsaLevel>& info) {
                             return std::string(isaLevelName(info.param));
                         });

}  // namespace
}  // namespace lisselmark
