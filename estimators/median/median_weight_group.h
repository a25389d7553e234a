#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_WEIGHT_GROUP_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_WEIGHT_GROUP_H

#include "estimators/lane_walk.h"
#include "estimators/median/median_kernels.h"
#include "estimators/plane_job.h"

namespace lisselmark {

// The windows of outputs x to x + Group - 1 of the span's row, for a
// kernel; integer `centres` as read (at most peak). Only a group of Group
// lanes goes to a kernel, so fewer centres leave the rest 0.
template <int Group = kMedianGroup, class Sample, int Lanes>
MedianWeightGroup<Sample, Group> medianWeightGroup(
    const PlaneJob<Sample>& job, int x, const RowSpan& span,
    const typename MedianWeightGroup<Sample, Group>::Centre (&centres)[Lanes], bool interior) {
    const int r = job.weights.diameter / 2;
    MedianWeightGroup<Sample, Group> g;
    g.window = job.source.row(span.firstY) + (x - r);
    g.mirror = interior ? job.source.row(2 * span.y - span.firstY) + (x + r) : nullptr;
    g.stride = job.source.stride;
    g.firstRow = span.firstRow;
    g.rows = span.rows;
    g.diameter = job.weights.diameter;
    g.peak = job.peak;
    g.spatial = job.weights.spatial;
    g.diffCentre = job.weights.diffCentre;
    for (int l = 0; l < Lanes && l < Group; ++l) g.centres[l] = centres[l];
    return g;
}

}  // namespace lisselmark

#endif
