#ifndef LISSELMARK_ESTIMATORS_MEAN_INTERIOR_AVX2_H
#define LISSELMARK_ESTIMATORS_MEAN_INTERIOR_AVX2_H

#include "estimators/plane_job.h"

namespace lisselmark::avx2 {

// The weighted mean of every interior sample (rows and columns whose window
// lies wholly inside the plane) with AVX2 and FMA instructions; the border
// stretches are left alone. Needs an interior at least 4 columns wide.
// Only to be called where the processor has AVX2 and FMA.
template <class Sample, bool D2>
void meanInterior(const PlaneJob<Sample>& job);

}  // namespace lisselmark::avx2

#endif
