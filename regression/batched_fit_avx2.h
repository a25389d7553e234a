#ifndef LISSELMARK_REGRESSION_BATCHED_FIT_AVX2_H
#define LISSELMARK_REGRESSION_BATCHED_FIT_AVX2_H

#include <cstdint>

#include "regression/batched_fit.h"

namespace lisselmark {

// fitBatchValues on the AVX2 path. Only for processors with AVX2 (see
// cpuFeatures().avx2); compiled only for x86.
void fitBatchValuesAvx2(const FitRequest* requests, int count, double* fitted);

using Matrix3x3 = double[3][3];

// The decomposition of that path on its own: for each n < count, what
// decomposeSvd3x3(a[n], d[n], v[n]) gives, bit for bit.
void decomposeSvd3x3BatchAvx2(Matrix3x3* a, double (*d)[3], Matrix3x3* v, int count);

}  // namespace lisselmark

#endif
