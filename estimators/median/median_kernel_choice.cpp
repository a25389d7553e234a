// The medians' kernels of each level, resolved once.

#include "estimators/median/median_kernels.h"
#include "platform/level_tables.h"

LISSELMARK_DECLARE_OWN_TABLES(MedianKernels, ownMedianKernels)

namespace lisselmark {

const MedianKernels* ownMedianKernels(IsaLevel level) { return LISSELMARK_OWN_TABLE_OF(ownMedianKernels, level); }

const MedianKernels& medianKernelsFor(IsaLevel level) {
    static const ResolvedTables<MedianKernels> tables(&ownMedianKernels);
    return tables[level];
}

}  // namespace lisselmark
