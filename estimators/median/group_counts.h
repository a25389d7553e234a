// The bins of the ranked medians' groups of kByteMedianGroup windows, for
// 16-bit values and the float medians' order keys alike: each key's bin is
// the count of the group's keys below it. Where a group's window has all its
// rows, its counts among its own keys are kept, per group of the row, for
// the next row, which slides them down by one row where it can.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_GROUP_COUNTS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_GROUP_COUNTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "estimators/lane_walk.h"
#include "estimators/median/median_kernels.h"

namespace lisselmark {

template <class Key>
class GroupCounts {
public:
    // The level's kernels for Key (MedianKernels: countValuesBelow or
    // countSmallerKeys, slideValuesBelow or slideKeysBelow, binsFromCounts
    // or binsFromKeyCounts).
    struct Kernels {
        void (*count)(const Key* keys, int count, Key* below);
        void (*slide)(const Key* keys, int width, int rows, const Key* dropped, Key* windowBelow);
        void (*bins)(const Key* keys, int windowKeys, int centres, const Key* windowBelow, std::uint8_t* bins,
                     Key* keyOfBin);
    };

    // For windows of `diameter` in a plane `planeWidth` wide, groups of at
    // most `capacity` keys, kernels that read and write `padding` past the
    // last; `slides`: whether kept counts slide down the rows.
    GroupCounts(int diameter, int planeWidth, int capacity, int padding, bool slides, Kernels kernels)
        : d_(diameter), r_(diameter / 2), kernels_(kernels),
          below_(static_cast<std::size_t>(capacity + padding), 0) {
        if (!slides) return;
        slotSize_ = below_.size();
        countedRow_.assign(static_cast<std::size_t>(planeWidth / kByteMedianGroup + 1), -1);
        slid_.assign(countedRow_.size() * slotSize_, 0);
        dropped_.assign(static_cast<std::size_t>(d_ + kByteMedianGroup - 1), 0);
    }

    // The bins of the `count` keys of the group whose first output is x
    // (its windows `width` columns together, the keys row by row, then any
    // centres), and the key of each bin used. readDropped(to) writes the
    // keys of the plane row above span's first, from column x - r, `width`
    // of them.
    template <class ReadDropped>
    void bin(int x, const RowSpan& span, int width, int count, const Key* keys, std::uint8_t* bins, Key* keyOfBin,
             ReadDropped readDropped) {
        const int windowKeys = span.rows * width;
        const std::size_t slot = static_cast<std::size_t>((x - r_) / kByteMedianGroup);
        const bool kept = span.rows == d_ && slot < countedRow_.size();
        if (!kept) {
            if (slot < countedRow_.size()) countedRow_[slot] = -1;
            kernels_.count(keys, count, below_.data());
            return kernels_.bins(keys, count, 0, below_.data(), bins, keyOfBin);
        }
        Key* windowBelow = slid_.data() + slot * slotSize_;
        if (countedRow_[slot] == span.y - 1) {
            readDropped(dropped_.data());
            kernels_.slide(keys, width, d_, dropped_.data(), windowBelow);
        } else {
            kernels_.count(keys, windowKeys, windowBelow);
        }
        countedRow_[slot] = span.y;
        kernels_.bins(keys, windowKeys, count - windowKeys, windowBelow, bins, keyOfBin);
    }

private:
    const int d_;
    const int r_;
    const Kernels kernels_;
    std::vector<Key> below_;  // a group's counts afresh
    // Where counts slide, per group of the row, (x - r) / kByteMedianGroup:
    // its window's counts among its own keys, slotSize_ each, and the row
    // they are for (-1: none kept); the keys of the first row of the window
    // one row up.
    std::size_t slotSize_ = 0;
    std::vector<Key> slid_;
    std::vector<int> countedRow_;
    std::vector<Key> dropped_;
};

}  // namespace lisselmark

#endif
