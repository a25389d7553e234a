#ifndef LISSELMARK_ESTIMATORS_SPARSE_WEIGHT_HISTOGRAM_H
#define LISSELMARK_ESTIMATORS_SPARSE_WEIGHT_HISTOGRAM_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lisselmark {

// Weights pooled by sample value, one bin per value 0 to peak, that keeps
// track of the bins it has touched: a bit per bin, and a bit per word of
// those bits. Clearing and the ordered search then cost the number of
// distinct values added, not peak.
//
// Untouched bins hold +0.0, and adding +0.0 to a running sum of non-negative
// weights leaves it unchanged, so searching only the touched bins in
// increasing order gives exactly what a scan of every bin from 0 gives.
class SparseWeightHistogram {
public:
    explicit SparseWeightHistogram(int peak)
        : bins_(static_cast<std::size_t>(peak) + 1, 0.0),
          touched_((bins_.size() + 63) / 64, 0),
          touchedWords_((touched_.size() + 63) / 64, 0) {}

    // `value` must lie in 0 to peak.
    void add(int value, double weight) {
        const auto v = static_cast<std::size_t>(value);
        bins_[v] = bins_[v] + weight;
        touched_[v / 64] |= std::uint64_t{1} << (v % 64);
        touchedWords_[v / 4096] |= std::uint64_t{1} << (v / 64 % 64);
    }

    // The smallest value at which the running sum of the bins, in increasing
    // value order, is strictly greater than `half`. False when there is none
    // (for instance when `half` is infinite or NaN).
    bool firstValueAbove(double half, int& value) const {
        double running = 0.0;
        for (std::size_t s = 0; s < touchedWords_.size(); ++s) {
            for (std::uint64_t words = touchedWords_[s]; words != 0; words &= words - 1) {
                const std::size_t w = s * 64 + lowestBit(words);
                for (std::uint64_t bits = touched_[w]; bits != 0; bits &= bits - 1) {
                    const std::size_t v = w * 64 + lowestBit(bits);
                    running = running + bins_[v];
                    if (running > half) {
                        value = static_cast<int>(v);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Zeroes the touched bins and forgets them.
    void clear() {
        for (std::size_t s = 0; s < touchedWords_.size(); ++s) {
            for (std::uint64_t words = touchedWords_[s]; words != 0; words &= words - 1) {
                const std::size_t w = s * 64 + lowestBit(words);
                for (std::uint64_t bits = touched_[w]; bits != 0; bits &= bits - 1)
                    bins_[w * 64 + lowestBit(bits)] = 0.0;
                touched_[w] = 0;
            }
            touchedWords_[s] = 0;
        }
    }

private:
    static std::size_t lowestBit(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_ctzll(bits)); }

    std::vector<double> bins_;
    std::vector<std::uint64_t> touched_;       // bit v % 64 of word v / 64: bin v was added to
    std::vector<std::uint64_t> touchedWords_;  // bit w % 64 of word w / 64: touched_[w] is non-zero
};

}  // namespace lisselmark

#endif
