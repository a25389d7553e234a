#ifndef LISSELMARK_ESTIMATORS_LANE_WALK_H
#define LISSELMARK_ESTIMATORS_LANE_WALK_H

#include <algorithm>
#include <cstddef>

#include "estimators/plane_job.h"
#include "estimators/plane_walk.h"
#include "weights/output_group.h"

namespace lisselmark {

// The plane rows that the windows of one output row cover.
struct RowSpan {
    int y = 0;         // the output row
    int firstY = 0;    // the first plane row inside its windows
    int rows = 0;      // how many plane rows lie inside its windows
    int firstRow = 0;  // the window row of plane row firstY
};

// The span of output row y of a plane `height` rows high.
inline RowSpan rowSpan(int y, int height, int radius) {
    RowSpan span;
    span.y = y;
    span.firstY = std::max(0, y - radius);
    span.rows = std::min(height - 1, y + radius) - span.firstY + 1;
    span.firstRow = span.firstY - (y - radius);
    return span;
}

// Walks a plane's rows from the top and its outputs from the left, the same
// outputs in the same order as PlaneWalk, but several at a time where it
// can: `rows.beginRow(span)` once per row, then
// `rows.template outputs<Interior, Lanes>(x, span)` for Width (by default
// kOutputGroup) neighbouring outputs x .. x + Width - 1 wherever all of them lie in the middle column
// stretch (so that no window column leaves the plane), and for single
// outputs (Lanes 1) elsewhere; `rows.endRow(span)` after the row. Interior
// says whether the outputs' windows lie wholly inside the plane.
template <int Width = kOutputGroup, class Rows>
void walkLaneGroups(int width, int height, int radius, Rows& rows) {
    for (int y = 0; y < height; ++y) {
        const RowSpan span = rowSpan(y, height, radius);
        const bool middleRow = y >= radius && y <= height - radius - 1;
        rows.beginRow(span);
        int x = 0;
        while (x < width) {
            const bool middleColumn = x >= radius && x <= width - radius - 1;
            if (middleColumn && x + Width <= width - radius) {
                if (middleRow)
                    rows.template outputs<true, Width>(x, span);
                else
                    rows.template outputs<false, Width>(x, span);
                x += Width;
            } else {
                if (middleRow && middleColumn)
                    rows.template outputs<true, 1>(x, span);
                else
                    rows.template outputs<false, 1>(x, span);
                ++x;
            }
        }
        rows.endRow(span);
    }
}

// The weights of `Lanes` neighbouring outputs (x, y) to (x + Lanes - 1, y),
// as the walk forms them: lane l at weights[position * Lanes + l] by window
// position i * d + j, and each output's weight sum, added in visiting order
// (each lane its own chain of additions). With more than one lane the
// window's columns must lie inside the plane for every lane.
template <class Sample, bool D2, bool Interior, int Lanes>
void windowWeights(const PlaneJob<Sample>& job, int x, int y, const int* centres, double* weights, double* sums) {
    const PlaneView<Sample>& src = job.source;
    const int d = job.weights.diameter;
    const int r = d / 2;
    const int peak = job.peak;
    const double* diff = job.weights.diffCentre;
    const int y0 = std::max(0, y - r), y1 = std::min(src.height - 1, y + r);
    const int x0 = std::max(0, x - r), x1 = std::min(src.width - 1, x + r);
    double sum[Lanes];
    for (int l = 0; l < Lanes; ++l) sum[l] = 0.0;
    for (int yy = y0; yy <= y1; ++yy) {
        const int i = yy - y + r;
        const Sample* row = src.row(yy);
        const Sample* mirrorRow = src.row(Interior ? 2 * y - yy : yy);
        const double* spatialRow = job.weights.spatial + static_cast<std::ptrdiff_t>(i) * d;
        for (int xx = x0; xx <= x1; ++xx) {
            const int j = xx - x + r;
            double* out = weights + static_cast<std::ptrdiff_t>(i * d + j) * Lanes;
            for (int l = 0; l < Lanes; ++l) {
                const int n = readSample(row[xx + l], peak);
                const int k = intensityIndex<D2, Interior>(centres[l], n,
                                                           [&] { return readSample(mirrorRow[2 * x - xx + l], peak); });
                const double w = spatialRow[j] * diff[k];
                out[l] = w;
                sum[l] = sum[l] + w;
            }
        }
    }
    for (int l = 0; l < Lanes; ++l) sums[l] = sum[l];
}

}  // namespace lisselmark

#endif
