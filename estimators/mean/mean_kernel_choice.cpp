// The weighted mean's kernels of each level, resolved once.

#include "estimators/mean/mean_kernels.h"
#include "platform/level_tables.h"

LISSELMARK_LEVEL_TABLES(MeanKernels, ownMeanKernels, ownMeanKernels, meanKernelsFor)
