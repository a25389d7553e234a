#ifndef LISSELMARK_ESTIMATORS_MEAN_PLANE_AVX2_H
#define LISSELMARK_ESTIMATORS_MEAN_PLANE_AVX2_H

#include "estimators/plane_job.h"

namespace lisselmark::avx2 {

// The weighted mean of a whole plane with AVX2 and FMA instructions, four
// output samples per vector along the middle column stretch; the left and
// right border columns are computed one sample at a time. Needs a middle
// column stretch at least 4 wide (width - 2 * radius >= 4), an intensity
// table symmetric about its centre and a spatial table symmetric under point
// reflection through the window centre, as the table builders make them.
// Only to be called where the processor has AVX2 and FMA.
template <class Sample, bool D2>
void meanPlane(const PlaneJob<Sample>& job);

}  // namespace lisselmark::avx2

#endif
