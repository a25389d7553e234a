#ifndef LISSELMARK_TESTS_REGRESSION_FIT_WINDOW_H
#define LISSELMARK_TESTS_REGRESSION_FIT_WINDOW_H

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include "weighted_regression_fit.h"

namespace lisselmark::test {

// The part of a window inside the plane, in window positions.
struct Block {
    int32_t firstRow = 0;
    int32_t firstCol = 0;
    int32_t validRows = 0;
    int32_t validCols = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Block& b) {
    return os << "block rows " << b.firstRow << "+" << b.validRows << ", cols " << b.firstCol << "+" << b.validCols;
}

// Every block a clipped window can have: it holds the centre and lies inside
// the window.
inline std::vector<Block> allClippedBlocks(int32_t diameter) {
    const int32_t r = diameter / 2;
    std::vector<Block> blocks;
    for (int32_t top = 0; top <= r; ++top)
        for (int32_t bottom = r; bottom < diameter; ++bottom)
            for (int32_t left = 0; left <= r; ++left)
                for (int32_t right = r; right < diameter; ++right)
                    blocks.push_back({top, left, bottom - top + 1, right - left + 1});
    return blocks;
}

// The two window buffers of one fit. Positions outside the block hold NaN, so
// a fit that reads them shows it.
struct FitWindow {
    explicit FitWindow(int32_t diameter, Block b)
        : d(diameter), block(b),
          values(static_cast<std::size_t>(diameter) * diameter, std::numeric_limits<double>::quiet_NaN()),
          weights(values) {
        for (int32_t i = 0; i < block.validRows; ++i)
            for (int32_t j = 0; j < block.validCols; ++j) {
                value(i, j) = 0.0;
                weight(i, j) = 0.0;
            }
    }

    static FitWindow full(int32_t diameter) { return FitWindow(diameter, {0, 0, diameter, diameter}); }

    // Element at block row i, block column j.
    double& value(int32_t i, int32_t j) { return values[index(i, j)]; }
    double& weight(int32_t i, int32_t j) { return weights[index(i, j)]; }

    // Block coordinates of the window centre.
    int32_t centreRow() const { return d / 2 - block.firstRow; }
    int32_t centreCol() const { return d / 2 - block.firstCol; }

    int32_t fit(int32_t peak) const {
        return weightedRegressionFit(values.data(), weights.data(), block.validCols, block.validRows, block.firstCol,
                                     block.firstRow, d / 2, d, peak);
    }

    std::size_t index(int32_t i, int32_t j) const {
        return static_cast<std::size_t>(block.firstRow + i) * d + block.firstCol + j;
    }

    int32_t d;
    Block block;
    std::vector<double> values;
    std::vector<double> weights;
};

}  // namespace lisselmark::test

#endif
