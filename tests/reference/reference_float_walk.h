// The plane walk and the estimators on float planes, written out plainly
// from the filter's definition: a float sample v stands for v * 65535 of a
// 16-bit plane, differences are looked up at the 16-bit index they scale to
// (rounded to nearest, ties away from zero, limited to the table), samples
// that are not finite weigh nothing, and a centre that is not finite or a
// result that is not finite keeps the source sample.
#ifndef LISSELMARK_TESTS_REFERENCE_FLOAT_WALK_H
#define LISSELMARK_TESTS_REFERENCE_FLOAT_WALK_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "dense_regression_fit.h"
#include "estimators/plane_view.h"
#include "platform/fused_multiply_add.h"
#include "reference_walk.h"

namespace lisselmark::reference {

struct FloatWindowSample {
    int i, j;
    float n;
    double w;
};

struct FloatWindow {
    float centre = 0.0f;
    int firstRow = 0, firstCol = 0, validRows = 0, validCols = 0;
    std::vector<FloatWindowSample> samples;  // visiting order; non-finite samples left out
    double weightSum = 0.0;
};

// `t.peak` is 65535 and `t.diffCentre` the 16-bit table's centre.
inline FloatWindow gatherFloatWindow(const PlaneView<float>& src, const PlaneView<float>& pp, const Tables& t, int x,
                                     int y) {
    const int d = t.diameter, r = d / 2, W = src.width, H = src.height;
    const double limit = t.d2 ? 2.0 * t.peak : t.peak;
    FloatWindow win;
    win.centre = pp.row(y)[x];
    const bool interior = x >= r && x <= W - r - 1 && y >= r && y <= H - r - 1;
    win.firstRow = std::max(0, r - y);
    win.firstCol = std::max(0, r - x);
    win.validRows = std::min(H - 1, y + r) - std::max(0, y - r) + 1;
    win.validCols = std::min(W - 1, x + r) - std::max(0, x - r) + 1;
    for (int i = 0; i < d; ++i) {
        for (int j = 0; j < d; ++j) {
            const int sx = x + j - r, sy = y + i - r;
            if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
            const double c = win.centre;
            const double n = src.row(sy)[sx];
            if (!std::isfinite(n)) continue;
            double delta;
            if (!t.d2) {
                delta = c - n;
            } else if (interior) {
                const double m = src.row(2 * y - sy)[2 * x - sx];
                if (!std::isfinite(m)) continue;
                delta = 2.0 * c - n - m;
            } else {
                delta = 2.0 * (c - n);
            }
            const double k = std::round(std::clamp(delta * 65535.0, -limit, limit));
            const double w = t.spatial[i * d + j] * t.diffCentre[static_cast<long>(k)];
            win.samples.push_back({i, j, static_cast<float>(n), w});
            win.weightSum += w;
        }
    }
    return win;
}

// Runs `estimate(window) -> std::optional<double>` on every output sample;
// the result is rounded to float and kept when finite.
template <class Estimate>
void referenceFloatPlane(const PlaneView<float>& src, const PlaneView<float>& pp, const MutablePlaneView<float>& dst,
                         const Tables& t, Estimate estimate) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            float out = src.row(y)[x];
            if (std::isfinite(pp.row(y)[x])) {
                const FloatWindow win = gatherFloatWindow(src, pp, t, x, y);
                if (win.weightSum >= 1e-14) {
                    const std::optional<double> v = estimate(win);
                    if (v && std::isfinite(static_cast<float>(*v))) out = static_cast<float>(*v);
                }
            }
            dst.row(y)[x] = out;
        }
    }
}

inline std::optional<double> referenceFloatMean(const FloatWindow& win) {
    double acc = 0.0;
    for (const FloatWindowSample& s : win.samples) acc = fusedMultiplyAdd(s.w, static_cast<double>(s.n), acc);
    return acc / win.weightSum;
}

// Pairs (value, weight) in visiting order, the bonus last, stably sorted by
// value; equal values pooled; the first value whose running sum passes half.
inline std::optional<double> referenceFloatMedian(const FloatWindow& win, bool centreWeighted, double bonus) {
    std::vector<std::pair<float, double>> pairs;
    for (const FloatWindowSample& s : win.samples) pairs.emplace_back(s.n, s.w);
    double total = win.weightSum;
    if (centreWeighted) {
        pairs.emplace_back(win.centre, bonus);
        total = total + bonus;
    }
    if (!std::isfinite(total)) return std::nullopt;
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double running = 0.0;
    for (std::size_t k = 0; k < pairs.size();) {
        const std::size_t first = k;
        double bin = 0.0;
        for (; k < pairs.size() && pairs[k].first == pairs[first].first; ++k) bin = bin + pairs[k].second;
        running = running + bin;
        if (running > total * 0.5) return static_cast<double>(pairs[first].first);
    }
    return std::nullopt;
}

inline std::optional<double> referenceFloatRegression(const FloatWindow& win, int diameter) {
    std::vector<double> values(static_cast<std::size_t>(diameter) * diameter, 0.0);
    std::vector<double> weights(values.size(), 0.0);
    for (const FloatWindowSample& s : win.samples) {
        values[static_cast<std::size_t>(s.i) * diameter + s.j] = s.n;
        weights[static_cast<std::size_t>(s.i) * diameter + s.j] = s.w;
    }
    return denseRegressionFitValue(values.data(), weights.data(), win.validCols, win.validRows, win.firstCol,
                                   win.firstRow, diameter / 2, diameter);
}

}  // namespace lisselmark::reference

#endif
