#ifndef LISSELMARK_ESTIMATORS_MEAN_PLANE_H
#define LISSELMARK_ESTIMATORS_MEAN_PLANE_H

#include "estimators/plane_job.h"

namespace lisselmark {

// The ways the weighted mean of a plane can be computed. Every path gives the
// same output, bit for bit; they differ only in speed and in what the
// processor must offer.
enum class MeanPath { Scalar, Avx2, Avx512 };

// The fastest path this processor and operating system can run (best first,
// scalar last). Asks the processor; meant to be called once per filter.
MeanPath bestMeanPath();

// Whether `path` can run here: compiled into this build, reported by the
// processor, and its register state enabled by the operating system.
bool meanPathSupported(MeanPath path);

// A short name for reports ("scalar", "avx2", "avx512").
const char* meanPathName(MeanPath path);

// Filters one plane with the weighted mean. Runs `path` when it is supported
// (and the plane's middle column stretch holds at least one vector of four
// samples) and the scalar path otherwise; returns the path that ran.
//
// The vector paths rely on the tables being as the table builders make them:
// the intensity table symmetric about its centre and the spatial table
// symmetric under point reflection through the window centre.
template <class Sample, bool D2>
MeanPath filterPlaneMean(const PlaneJob<Sample>& job, MeanPath path);

}  // namespace lisselmark

#endif
