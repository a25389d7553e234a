#ifndef LISSELMARK_ESTIMATORS_MEAN_MEAN_PLANE_H
#define LISSELMARK_ESTIMATORS_MEAN_MEAN_PLANE_H

#include "estimators/mean/mean_kernels.h"
#include "estimators/plane_job.h"
#include "platform/isa_level.h"

namespace lisselmark {

// Filters one plane with the weighted mean: with the level's kernels when
// the middle column stretch holds at least `lanes` samples, else with the
// scalar walk. Returns whether the level's kernel ran. Every way gives the
// same output, bit for bit.
template <class Sample, bool D2>
bool filterPlaneMean(const PlaneJob<Sample>& job, const MeanKernels& kernels);

}  // namespace lisselmark

#endif
