// Straightforward form of the plane walk and the weighted mean, written from
// the filter's definition without any of the fast paths' structure: every
// window position is visited and tested against the plane's edges.
#ifndef LISSELMARK_TESTS_REFERENCE_WALK_H
#define LISSELMARK_TESTS_REFERENCE_WALK_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "estimators/plane_view.h"
#include "platform/fused_multiply_add.h"

namespace lisselmark::reference {

struct WindowSample {
    int i;     // window row
    int j;     // window column
    int n;     // source value (read as at most peak)
    double w;  // spatial entry times intensity entry
};

// One gathered window, in visiting order.
struct Window {
    int x = 0, y = 0;
    int centre = 0;  // pre-processed value at (x, y), read as at most peak
    int firstRow = 0, firstCol = 0, validRows = 0, validCols = 0;
    std::vector<WindowSample> samples;
    double weightSum = 0.0;  // added in visiting order
};

struct Tables {
    const double* spatial;     // d x d
    const double* diffCentre;  // addressed from the centre entry
    int diameter;
    int peak;
    bool d2;
};

template <class Sample>
Window gatherWindow(const PlaneView<Sample>& src, const PlaneView<Sample>& pp, const Tables& t, int x, int y) {
    const int d = t.diameter;
    const int r = d / 2;
    const int W = src.width;
    const int H = src.height;
    auto value = [&](const PlaneView<Sample>& p, int px, int py) { return std::min<int>(p.row(py)[px], t.peak); };
    Window win;
    win.x = x;
    win.y = y;
    win.centre = value(pp, x, y);
    const bool interior = x >= r && x <= W - r - 1 && y >= r && y <= H - r - 1;
    int minRow = d, maxRow = -1, minCol = d, maxCol = -1;
    for (int i = 0; i < d; ++i) {
        for (int j = 0; j < d; ++j) {
            const int sx = x + j - r;
            const int sy = y + i - r;
            if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
            const int n = value(src, sx, sy);
            int k;
            if (!t.d2) {
                k = win.centre - n;
            } else if (interior) {
                const int m = value(src, 2 * x - sx, 2 * y - sy);
                k = 2 * win.centre - n - m;
            } else {
                k = 2 * (win.centre - n);
            }
            const double w = t.spatial[i * d + j] * t.diffCentre[k];
            win.samples.push_back({i, j, n, w});
            win.weightSum += w;
            minRow = std::min(minRow, i);
            maxRow = std::max(maxRow, i);
            minCol = std::min(minCol, j);
            maxCol = std::max(maxCol, j);
        }
    }
    win.firstRow = minRow;
    win.firstCol = minCol;
    win.validRows = maxRow - minRow + 1;
    win.validCols = maxCol - minCol + 1;
    return win;
}

// Runs `estimate(window) -> std::optional<int>` on every output sample. The
// floor and the store are applied here: a weight sum below 1e-14 or NaN, or
// an estimate that declines, keeps the source sample.
template <class Sample, class Estimate>
void referencePlane(const PlaneView<Sample>& src, const PlaneView<Sample>& pp, const MutablePlaneView<Sample>& dst,
                    const Tables& t, Estimate estimate) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const Window win = gatherWindow(src, pp, t, x, y);
            std::optional<int> result;
            if (win.weightSum >= 1e-14) result = estimate(win);
            dst.row(y)[x] = result ? static_cast<Sample>(*result) : src.row(y)[x];
        }
    }
}

// acc = w * n + acc as one fused multiply-add; acc / wsum + 0.5 truncated.
inline std::optional<int> referenceMean(const Window& win) {
    double acc = 0.0;
    for (const WindowSample& s : win.samples) acc = fusedMultiplyAdd(s.w, static_cast<double>(s.n), acc);
    const double q = acc / win.weightSum + 0.5;
    if (!std::isfinite(q) || q >= 2147483648.0 || q <= -2147483649.0) return std::nullopt;
    return static_cast<int>(q);
}

}  // namespace lisselmark::reference

#endif
