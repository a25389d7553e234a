#ifndef LISSELMARK_ESTIMATORS_PLANE_JOB_H
#define LISSELMARK_ESTIMATORS_PLANE_JOB_H

#include "platform/exact_arithmetic.h"

#include <cstddef>

#include "estimators/plane_view.h"

namespace lisselmark {

// A plane's spatial table: diameter x diameter entries, row-major.
struct SpatialTableView {
    const double* entries = nullptr;
    int diameter = 0;  // odd, at least 3
};

// A plane's intensity table and the index of its centre entry (difference 0).
struct DiffTableView {
    const double* entries = nullptr;
    std::size_t centre = 0;
};

// The weight tables of one plane, as the estimators read them. Made from the
// two tables whole, so that one table's pointer cannot take the other's place.
struct PlaneWeights {
    PlaneWeights() = default;
    PlaneWeights(SpatialTableView spatialTable, DiffTableView diffTable)
        : spatial(spatialTable.entries), diffCentre(diffTable.entries + diffTable.centre),
          diameter(spatialTable.diameter), diffFirst(diffTable.entries) {}

    const double* spatial = nullptr;     // diameter x diameter, row-major
    const double* diffCentre = nullptr;  // intensity table, addressed from its centre entry
    int diameter = 0;                    // odd, at least 3
    const double* diffFirst = nullptr;   // the intensity table's first entry (the kernel at peak)
};

// Everything needed to filter one plane. `reference` supplies the window
// centre values (the pre-processed plane, or the source itself); it has the
// source's size.
template <class Sample>
struct PlaneJob {
    PlaneView<Sample> source;
    PlaneView<Sample> reference;
    MutablePlaneView<Sample> destination;
    PlaneWeights weights;
    int peak = 0;  // largest sample value, 2^bits - 1
};

struct FitKernels;
struct MedianKernels;

// What an estimator needs to know for a whole frame call.
struct EstimatorSettings {
    int resType = 0;
    int peak = 0;
    const FitKernels* fit = nullptr;        // the regression's kernels, chosen at creation; null: the scalar ones
    const MedianKernels* median = nullptr;  // the medians' kernels, likewise
};

// The part of a window that lies inside the plane, in window positions
// (row and column 0 are the window's top-left corner).
struct WindowGeometry {
    int x = 0;  // output sample position in the plane
    int y = 0;
    int firstRow = 0;  // window row of the first row inside the plane
    int firstCol = 0;  // window column of the first column inside the plane
    int validRows = 0;
    int validCols = 0;
};

}  // namespace lisselmark

#endif
