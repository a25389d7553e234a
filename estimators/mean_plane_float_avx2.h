#ifndef LISSELMARK_ESTIMATORS_MEAN_PLANE_FLOAT_AVX2_H
#define LISSELMARK_ESTIMATORS_MEAN_PLANE_FLOAT_AVX2_H

#include "estimators/plane_job.h"

namespace lisselmark::avx2 {

// The weighted mean of a float plane's middle column stretch (columns radius
// to width - radius - 1 of every row) with AVX2 and FMA instructions, four
// output samples per vector; the border columns are left to the scalar walk.
// Needs a middle column stretch at least 4 wide. Only to be called where the
// processor has AVX2 and FMA.
template <bool D2>
void meanFloatMiddleColumns(const PlaneJob<float>& job);

}  // namespace lisselmark::avx2

#endif
