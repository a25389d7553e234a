// The medians' kernels of each level, resolved once.

#include "estimators/median/median_kernels.h"
#include "platform/level_tables.h"

LISSELMARK_LEVEL_TABLES(MedianKernels, ownMedianKernels, ownMedianKernels, medianKernelsFor)
