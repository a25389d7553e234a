// The batched fit's kernels of each level, resolved once.

#include "platform/level_tables.h"
#include "regression/fit_kernels.h"

LISSELMARK_DECLARE_OWN_TABLES(FitKernels, ownFitKernels)

namespace lisselmark {

const FitKernels* ownFitKernels(IsaLevel level) { return LISSELMARK_OWN_TABLE_OF(ownFitKernels, level); }

const FitKernels& fitKernelsFor(IsaLevel level) {
    static const ResolvedTables<FitKernels> tables(&ownFitKernels);
    return tables[level];
}

}  // namespace lisselmark
