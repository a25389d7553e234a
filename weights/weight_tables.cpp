#include "weights/weight_tables.h"

#include <cmath>

#include "weights/kernels.h"

namespace lisselmark {

AlignedTable buildSpatialTable(int kernS, int diameter, double sDev, double cs) {
    const std::size_t d = static_cast<std::size_t>(diameter);
    AlignedTable table = allocateAlignedTable(d * d);
    const int r = diameter / 2;
    for (int i = 0; i < diameter; ++i) {
        for (int j = 0; j < diameter; ++j) {
            // The sum of squares is an exact integer; only the root rounds.
            const long long di = i - r;
            const long long dj = j - r;
            const double x = std::sqrt(static_cast<double>(di * di + dj * dj));
            table[static_cast<std::size_t>(i) * d + static_cast<std::size_t>(j)] = kernelValue(kernS, x, sDev);
        }
    }
    double& centre = table[static_cast<std::size_t>(r) * d + static_cast<std::size_t>(r)];
    // Multiplied rather than assigned: a kernel infinite at distance 0 gives NaN here when cs is
    // 0.
    centre = centre * cs;
    return table;
}

// The shifted peak is even, so the OR adds 1: peak 255 gives 511, or 1021 with d2.
std::size_t diffTableSize(int peak, bool d2) { return (static_cast<std::size_t>(peak) << (d2 ? 2 : 1)) | 1u; }

std::size_t diffTableCentre(int peak, bool d2) { return diffTableSize(peak, d2) / 2; }

AlignedTable buildDiffTable(int kernI, int peak, bool d2, double iDev) {
    const std::size_t size = diffTableSize(peak, d2);
    const std::size_t centre = size / 2;
    // t / 2 in half steps: the product by 1/2 is that quotient exactly, and
    // costs less than a division.
    const double step = d2 ? 0.5 : 1.0;
    AlignedTable table = allocateAlignedTable(size);
    // Only one half is evaluated; each value serves both mirrored entries.
    for (std::size_t t = 0; t <= centre; ++t) {
        const double value = kernelValue(kernI, static_cast<double>(t) * step, iDev);
        table[centre + t] = value;
        table[centre - t] = value;
    }
    return table;
}

}  // namespace lisselmark
