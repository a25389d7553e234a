// The batched fit's kernels of each level, resolved once.

#include "estimators/fit/fit_kernels.h"
#include "platform/level_tables.h"

LISSELMARK_LEVEL_TABLES(FitKernels, ownFitKernels, ownFitKernels, fitKernelsFor)
