#ifndef LISSELMARK_ESTIMATORS_MEAN_SAMPLE_H
#define LISSELMARK_ESTIMATORS_MEAN_SAMPLE_H

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "estimators/mean_estimator.h"
#include "estimators/plane_job.h"
#include "estimators/plane_walk.h"

namespace lisselmark {

// The weighted mean of one output sample, computed as the plane walk with the
// mean estimator computes it: same taps, same order, same rounding. The
// vector paths use it for the samples they leave out (the border stretches,
// and interiors too narrow for a vector). `Interior` must be true exactly
// when the window lies wholly inside the plane.
template <class Sample, bool D2, bool Interior>
void meanSample(const PlaneJob<Sample>& job, int x, int y) {
    const PlaneView<Sample>& src = job.source;
    const int peak = job.peak;
    const int d = job.weights.diameter;
    const int r = d / 2;
    const double* diff = job.weights.diffCentre;

    const int c = readSample(job.reference.row(y)[x], peak);
    const int y0 = Interior ? y - r : std::max(0, y - r);
    const int y1 = Interior ? y + r : std::min(src.height - 1, y + r);
    const int x0 = Interior ? x - r : std::max(0, x - r);
    const int x1 = Interior ? x + r : std::min(src.width - 1, x + r);

    double acc = 0.0;
    double weightSum = 0.0;
    for (int yy = y0; yy <= y1; ++yy) {
        const Sample* row = src.row(yy);
        const Sample* mirrorRow = src.row(Interior ? 2 * y - yy : yy);
        const double* spatialRow = job.weights.spatial + static_cast<std::ptrdiff_t>(yy - y + r) * d;
        for (int xx = x0; xx <= x1; ++xx) {
            const int n = readSample(row[xx], peak);
            int k;
            if constexpr (!D2) {
                k = c - n;
            } else if constexpr (Interior) {
                k = 2 * c - n - readSample(mirrorRow[2 * x - xx], peak);
            } else {
                k = 2 * (c - n);
            }
            const double w = spatialRow[xx - x + r] * diff[k];
            acc = std::fma(w, static_cast<double>(n), acc);
            weightSum = weightSum + w;
        }
    }

    Sample& out = job.destination.row(y)[x];
    int result = 0;
    if (weightSum >= kWeightSumFloor && roundHalfUpToInt32(acc / weightSum, result)) {
        out = static_cast<Sample>(result);  // low 8 or 16 bits
    } else {
        out = src.row(y)[x];
    }
}

}  // namespace lisselmark

#endif
