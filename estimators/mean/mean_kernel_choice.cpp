// The weighted mean's kernels of each level, resolved once.

#include "estimators/mean/mean_kernels.h"
#include "platform/level_tables.h"

LISSELMARK_DECLARE_OWN_TABLES(MeanKernels, ownMeanKernels)

namespace lisselmark {

const MeanKernels* ownMeanKernels(IsaLevel level) { return LISSELMARK_OWN_TABLE_OF(ownMeanKernels, level); }

const MeanKernels& meanKernelsFor(IsaLevel level) {
    static const ResolvedTables<MeanKernels> tables(&ownMeanKernels);
    return tables[level];
}

}  // namespace lisselmark
