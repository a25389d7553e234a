#ifndef LISSELMARK_TESTS_REFERENCE_FLOAT_MEDIAN_ESTIMATOR_H
#define LISSELMARK_TESTS_REFERENCE_FLOAT_MEDIAN_ESTIMATOR_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "weights/float_samples.h"
#include "estimators/median/median_plane.h"
#include "estimators/plane_job.h"

namespace lisselmark {

// The weighted medians of float planes (resType 1 and 2), by the rule of
// MedianEstimator: the window's values in ascending order, the weights of
// equal values pooled in visiting order (the centre bonus last), the first
// value at which the running sum in ascending order exceeds half the total.
//
// Instead of a histogram the window's samples are kept sorted by (value,
// window row, plane column), which orders equal values as the walk visits
// them. The order depends only on the samples, not on the weights, so it is
// carried from one output to the next along a row: the columns that leave
// the window are dropped and the samples that enter are merged in. The
// weights are those the walk hands over for this output; a sorted sample the
// walk did not hand over (not finite, or for d2 with a partner that is not)
// weighs nothing.
//
// The result is the first visited sample of the chosen value (so of +0 and
// -0 in one window, which are one value, the one met first). A total that is
// not finite keeps the source sample.
class FloatMedianEstimator {
public:
    explicit FloatMedianEstimator(const EstimatorSettings& settings) : centreWeighted_(settings.resType == 2) {}

    void beginPlane(const PlaneWeights& weights, int) {
        bonus_ = centreWeighted_ ? centreBonus(weights) : 0.0;
        d_ = weights.diameter;
        r_ = d_ / 2;
        ringShift_ = 0;
        while ((1 << ringShift_) < d_) ++ringShift_;
        ringMask_ = (1 << ringShift_) - 1;
        const auto cells = static_cast<std::size_t>(d_) << ringShift_;
        weight_.assign(cells, 0.0);
        value_.assign(cells, 0.0f);
        stamp_.assign(cells, 0);
        listed_.assign(cells, 0);
        sorted_.clear();
        const auto window = static_cast<std::size_t>(d_) * static_cast<std::size_t>(d_);
        sorted_.reserve(window);
        entering_.reserve(window);
        ranked_.reserve(window);
        slides_ = d_ <= kMaxRows;
        previousY_ = -1;
    }

    void beginSample(const WindowGeometry& g, float centre) {
        // The walk skips finish() below the floor: what entered then is kept.
        mergeEntering();
        centre_ = centre;
        ++stamp0_;
        const int x0 = g.x - r_ + g.firstCol;
        // Keys carry plane columns below 2^20; beyond that, or for windows
        // taller than the key's row field, keys carry window columns and
        // every output sorts afresh.
        const bool keyed = slides_ && g.x + r_ < (1 << kColumnBits);
        const bool carried = keyed && g.y == previousY_ && x0 >= firstColumn_;
        if (!carried) {
            sorted_.clear();
            std::fill(listed_.begin(), listed_.end(), 0);
        } else if (x0 > firstColumn_) {
            dropColumnsBefore(x0);
        }
        previousY_ = keyed ? g.y : -1;
        firstColumn_ = x0;
        leftColumn_ = keyed ? g.x - r_ : 0;
        entering_.clear();
    }

    void add(int i, int j, float n, double w) {
        const int column = leftColumn_ + j;
        const std::size_t cell = cellAt(i, column);
        weight_[cell] = w;
        stamp_[cell] = stamp0_;
        if (!listed_[cell]) {
            // A cell's sample stays the same while it is listed.
            listed_[cell] = 1;
            value_[cell] = n;
            entering_.push_back(key(n, i, column));
        }
    }

    bool finish(double weightSum, float& result) {
        mergeEntering();
        double total = weightSum;
        if (centreWeighted_) total = total + bonus_;
        if (!std::isfinite(total)) return false;
        const double half = total * 0.5;
        const std::uint32_t centreBits = orderedFloatBits(centre_);
        bool bonusPlaced = !centreWeighted_;
        double running = 0.0;
        const std::size_t count = sorted_.size();
        for (std::size_t k = 0; k < count;) {
            const std::uint32_t bits = keyValue(sorted_[k]);
            if (!bonusPlaced && bits > centreBits) {
                // No window sample holds the centre value: its bin is the bonus alone.
                bonusPlaced = true;
                running = running + (0.0 + bonus_);
                if (running > half) {
                    result = centre_;
                    return true;
                }
            }
            double bin = 0.0;
            bool any = false;
            float first = 0.0f;
            for (; k < count && keyValue(sorted_[k]) == bits; ++k) {
                const std::size_t cell = cellOf(sorted_[k]);
                if (stamp_[cell] != stamp0_) continue;
                if (!any) first = value_[cell];
                any = true;
                bin = bin + weight_[cell];
            }
            if (!bonusPlaced && bits == centreBits) {
                bonusPlaced = true;
                if (!any) first = centre_;
                any = true;
                bin = bin + bonus_;
            }
            if (!any) continue;
            running = running + bin;
            if (running > half) {
                result = first;
                return true;
            }
        }
        if (!bonusPlaced) {
            running = running + (0.0 + bonus_);
            if (running > half) {
                result = centre_;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr int kColumnBits = 20;
    static constexpr std::size_t kRankedAtMost = 32;
    static constexpr int kMaxRows = (1 << (32 - kColumnBits)) - 1;

    static std::uint64_t key(float v, int i, int column) {
        return (static_cast<std::uint64_t>(orderedFloatBits(v)) << 32) |
               (static_cast<std::uint64_t>(i) << kColumnBits) | static_cast<std::uint64_t>(column);
    }
    static std::uint32_t keyValue(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
    static int keyRow(std::uint64_t key) { return static_cast<int>((key >> kColumnBits) & kMaxRows); }
    static int keyColumn(std::uint64_t key) { return static_cast<int>(key & ((1u << kColumnBits) - 1)); }
    // The window's columns are fewer than the ring's slots, so no two share one.
    std::size_t cellAt(int i, int column) const {
        return (static_cast<std::size_t>(i) << ringShift_) | static_cast<std::size_t>(column & ringMask_);
    }
    std::size_t cellOf(std::uint64_t key) const { return cellAt(keyRow(key), keyColumn(key)); }

    // Without branches: which samples leave follows no pattern.
    void dropColumnsBefore(int x0) {
        std::size_t kept = 0;
        for (std::uint64_t k : sorted_) {
            const bool stays = keyColumn(k) >= x0;
            sorted_[kept] = k;
            listed_[cellOf(k)] = stays;
            kept += stays;
        }
        sorted_.resize(kept);
    }

    // The samples that entered, sorted, merged into the carried order.
    void mergeEntering() {
        if (entering_.empty()) return;
        // A column's few keys each go to their rank among them, without
        // branches (the keys are distinct: they carry their positions); a
        // whole window at the start of a row is sorted.
        const std::size_t count = entering_.size();
        if (count > kRankedAtMost) {
            std::sort(entering_.begin(), entering_.end());
        } else {
            ranked_.resize(count);
            for (std::size_t a = 0; a < count; ++a) {
                std::size_t rank = 0;
                for (std::size_t b = 0; b < count; ++b) rank += entering_[b] < entering_[a];
                ranked_[rank] = entering_[a];
            }
            entering_.swap(ranked_);
        }
        if (sorted_.empty()) {
            sorted_.swap(entering_);
            return;
        }
        // Merged from the back, in place and without branches on the
        // comparison: the carried keys below the smallest entering one stay
        // where they are.
        const std::size_t na = sorted_.size(), nb = entering_.size();
        sorted_.resize(na + nb);
        std::uint64_t* a = sorted_.data();
        const std::uint64_t* b = entering_.data();
        std::ptrdiff_t ia = static_cast<std::ptrdiff_t>(na) - 1, ib = static_cast<std::ptrdiff_t>(nb) - 1;
        for (std::ptrdiff_t out = static_cast<std::ptrdiff_t>(na + nb) - 1; ib >= 0; --out) {
            const std::uint64_t kb = b[ib];
            const std::uint64_t ka = ia >= 0 ? a[ia] : 0;
            const bool fromA = ia >= 0 && ka > kb;
            a[out] = fromA ? ka : kb;
            ia -= fromA;
            ib -= !fromA;
        }
        entering_.clear();
    }

    bool centreWeighted_;
    double bonus_ = 0.0;
    float centre_ = 0.0f;
    int d_ = 0;
    int r_ = 0;
    bool slides_ = true;
    int previousY_ = -1;
    int firstColumn_ = 0;  // plane column of the window's first column
    int leftColumn_ = 0;   // plane column of window column 0 (0 when keys carry window columns)
    std::uint32_t stamp0_ = 0;
    int ringShift_ = 0;  // 2^ringShift_ column slots per window row, at least d
    int ringMask_ = 0;
    // Per window row and column slot (plane column modulo the slots):
    std::vector<double> weight_;
    std::vector<float> value_;
    std::vector<std::uint32_t> stamp_;  // stamp0_ of the output that handed the sample over
    std::vector<std::uint8_t> listed_;  // the sample is in sorted_
    std::vector<std::uint64_t> sorted_;
    std::vector<std::uint64_t> entering_;
    std::vector<std::uint64_t> ranked_;
};

}  // namespace lisselmark

#endif
