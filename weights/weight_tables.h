#ifndef LISSELMARK_WEIGHTS_WEIGHT_TABLES_H
#define LISSELMARK_WEIGHTS_WEIGHT_TABLES_H

#include "platform/exact_arithmetic.h"

#include <cstddef>

#include "weights/aligned_table.h"

namespace lisselmark {

// Spatial table of one plane: diameter x diameter entries, row-major, entry
// (i, j) the kernel at the Euclidean distance from the window centre; the
// centre entry is then multiplied by `cs`.
AlignedTable buildSpatialTable(int kernS, int diameter, double sDev, double cs);

// Number of entries of the intensity table: 2 * peak + 1, or 4 * peak + 1 in
// half-step (d2) mode.
std::size_t diffTableSize(int peak, bool d2);

// Index of the centre entry (difference 0): peak, or 2 * peak in d2 mode.
std::size_t diffTableCentre(int peak, bool d2);

// Intensity table of one plane: entries centre + t and centre - t hold the
// kernel at t (t / 2 in d2 mode), for every possible sample difference.
AlignedTable buildDiffTable(int kernI, int peak, bool d2, double iDev);

}  // namespace lisselmark

#endif
