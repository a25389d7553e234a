#ifndef LISSELMARK_TESTS_REFERENCE_SPARSE_WEIGHT_HISTOGRAM_H
#define LISSELMARK_TESTS_REFERENCE_SPARSE_WEIGHT_HISTOGRAM_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lisselmark::reference {

// Weights pooled by sample value, one bin per value 0 to peak, that keeps
// track of the bins it has touched: a bit per bin and, above 4096 values, a
// bit per word of those bits. Clearing and the ordered search then cost the
// number of values added, not peak.
//
// Untouched bins hold +0.0, and adding +0.0 to a running sum of non-negative
// weights leaves it unchanged, so searching only the touched bins in
// increasing order gives exactly what a scan of every bin from 0 gives.
class SparseWeightHistogram {
public:
    explicit SparseWeightHistogram(int peak)
        : bins_(static_cast<std::size_t>(peak) + 1, 0.0), touched_((bins_.size() + 63) / 64, 0),
          touchedWords_((touched_.size() + 63) / 64, 0), summarised_(touchedWords_.size() > 1) {}

    // Makes room for `count` additions between two clears.
    void reserve(std::size_t count) {
        if (added_.size() < count) added_.resize(count);
    }

    // `value` must lie in 0 to peak (at most 65535), and at most the reserved number of
    // additions may come between two clears.
    void add(int value, double weight) {
        const auto v = static_cast<std::size_t>(value);
        bins_[v] = bins_[v] + weight;
        touched_[v / 64] |= std::uint64_t{1} << (v % 64);
        if (summarised_) touchedWords_[v / 4096] |= std::uint64_t{1} << (v / 64 % 64);
        added_[addedCount_++] = static_cast<std::uint16_t>(value);
    }

    // The smallest value at which the running sum of the bins, in increasing
    // value order, is strictly greater than `half`. False when there is none
    // (for instance when `half` is infinite or NaN).
    bool firstValueAbove(double half, int& value) const {
        double running = 0.0;
        if (!summarised_) {
            for (std::size_t w = 0; w < touched_.size(); ++w)
                if (searchWord(w, half, running, value)) return true;
            return false;
        }
        for (std::size_t s = 0; s < touchedWords_.size(); ++s) {
            for (std::uint64_t words = touchedWords_[s]; words != 0; words &= words - 1)
                if (searchWord(s * 64 + lowestBit(words), half, running, value)) return true;
        }
        return false;
    }

    // Zeroes the touched bins and forgets them. The bins go by the list of
    // additions (no branches to mispredict); a small bitmap is zeroed whole.
    void clear() {
        for (unsigned k = 0; k < addedCount_; ++k) bins_[added_[k]] = 0.0;
        if (summarised_) {
            for (unsigned k = 0; k < addedCount_; ++k) {
                touched_[added_[k] / 64] = 0;
                touchedWords_[added_[k] / 4096] = 0;
            }
        } else {
            std::fill(touched_.begin(), touched_.end(), 0);
        }
        addedCount_ = 0;
    }

private:
    static std::size_t lowestBit(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_ctzll(bits)); }

    // Adds the bins of word `w` to `running` in increasing order; true, with
    // `value` set, at the first that takes it past `half`.
    bool searchWord(std::size_t w, double half, double& running, int& value) const {
        for (std::uint64_t bits = touched_[w]; bits != 0; bits &= bits - 1) {
            const std::size_t v = w * 64 + lowestBit(bits);
            running = running + bins_[v];
            if (running > half) {
                value = static_cast<int>(v);
                return true;
            }
        }
        return false;
    }

    std::vector<double> bins_;
    std::vector<std::uint64_t> touched_;       // bit v % 64 of word v / 64: bin v was added to
    std::vector<std::uint64_t> touchedWords_;  // bit w % 64 of word w / 64: touched_[w] is non-zero
    bool summarised_;                          // touchedWords_ is kept (more than 4096 bins)
    std::vector<std::uint16_t> added_;         // the values added since the last clear
    unsigned addedCount_ = 0;
};

}  // namespace lisselmark::reference

#endif
