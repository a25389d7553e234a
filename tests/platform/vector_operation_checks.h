// The vector layer's operations, each against its scalar expression, lane by
// lane on edge inputs: vector_operation_checks.cpp is compiled once per level
// (with that level's flags, in its namespace) and fills a report in plain
// data, which the test reads (vector_operations_test.cpp).
#ifndef LISSELMARK_TESTS_PLATFORM_VECTOR_OPERATION_CHECKS_H
#define LISSELMARK_TESTS_PLATFORM_VECTOR_OPERATION_CHECKS_H

#include "platform/level_tables.h"

namespace lisselmark {

// One lane whose result differs from its scalar expression. Integer results
// are given as doubles (exact).
struct VectorOperationFailure {
    const char* operation = nullptr;
    int lane = 0;
    double inputs[3] = {};
    double got = 0.0;
    double expected = 0.0;
};

struct VectorOperationReport {
    static constexpr int kKept = 24;
    int lanesChecked = 0;
    int failures = 0;
    VectorOperationFailure first[kKept];  // the first kKept failures
};

// A level's checks: its lanes, its entries held near a table's centre, and
// the run that fills a report.
struct VectorOperationChecks {
    int lanes = 0;
    int nearEntries = 0;
    void (*run)(VectorOperationReport& report) = nullptr;
};

}  // namespace lisselmark

LISSELMARK_DECLARE_OWN_TABLES(VectorOperationChecks, vectorOperationChecks)

#endif
