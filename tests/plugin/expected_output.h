// What the filter must produce, computed with the straightforward reference
// walk from explicitly given parameters.
#ifndef LISSELMARK_TESTS_PLUGIN_EXPECTED_OUTPUT_H
#define LISSELMARK_TESTS_PLUGIN_EXPECTED_OUTPUT_H

#include <functional>
#include <optional>
#include <vector>

#include "dense_regression_fit.h"
#include "plugin_fixture.h"
#include "reference_median.h"
#include "reference_walk.h"
#include "weights/weight_tables.h"

namespace lisselmark::test {

// One entry per plane, already resolved: nothing here is inherited from plane to plane, so a call
// with diameter {7, 3} must be described as 7, 3, 3. The defaults stand for a call that leaves the
// arguments out, so they have to change together with the filter's own.
struct ExpectedParams {
    bool process[3] = {true, true, true};
    int diameter[3] = {5, 5, 5};
    double sdev[3] = {1.4, 1.4, 1.4};
    double idev[3] = {7.0, 7.0, 7.0};  // before scaling by peak / 255
    double cs[3] = {1.0, 1.0, 1.0};
    bool d2 = false;
    int kernS = 2;
    int kernI = 2;
    int resType = 0;
};

using WindowEstimate = std::function<std::optional<int>(const reference::Window&)>;

// The literal fit on the window's buffers, laid out by window position.
inline std::optional<int> referenceRegression(const reference::Window& win, int diameter, int peak) {
    // Both buffers start at zero, so a window position without a sample keeps weight 0. With
    // diameter 5, the sample at i = 1, j = 3 goes to index 1 * 5 + 3 = 8.
    std::vector<double> values(static_cast<std::size_t>(diameter) * diameter, 0.0);
    std::vector<double> weights(values.size(), 0.0);
    for (const reference::WindowSample& s : win.samples) {
        values[static_cast<std::size_t>(s.i) * diameter + s.j] = s.n;
        weights[static_cast<std::size_t>(s.i) * diameter + s.j] = s.w;
    }
    return reference::denseRegressionFit(values.data(), weights.data(), win.validCols, win.validRows, win.firstCol,
                                         win.firstRow, diameter / 2, diameter, peak);
}

// The straightforward estimator for a restype, over one plane's tables.
inline WindowEstimate referenceEstimate(int resType, const reference::Tables& t) {
    // Values other than 1, 2 and 3 fall to the mean, not just 0.
    switch (resType) {
    case 1:
    case 2: return reference::ReferenceMedian(t, resType);
    case 3:
        // Copies the two numbers it needs, so this estimator does not depend on `t` staying alive.
        return [d = t.diameter, peak = t.peak](const reference::Window& w) { return referenceRegression(w, d, peak); };
    default: return reference::referenceMean;
    }
}

// Checks `out` against the reference: selected planes filtered from `src`
// with centres from `pp`, the others copied.
template <class Sample>
void expectPlaneMatches(const lh::Frame& out, const lh::Frame& src, const lh::Frame& pp, int plane,
                        const ExpectedParams& e, int peak) {
    // The frame's stride is in bytes and the view's is in samples: 64 bytes are 32 samples of 16
    // bits. The cast keeps the division signed.
    auto view = [plane](const lh::Frame& f) {
        return PlaneView<Sample>{reinterpret_cast<const Sample*>(f.readPtr(plane)),
                                 f.stride(plane) / static_cast<std::ptrdiff_t>(sizeof(Sample)), f.width(plane),
                                 f.height(plane)};
    };
    const int w = src.width(plane), h = src.height(plane);
    std::vector<Sample> expected(static_cast<std::size_t>(w) * h);
    if (e.process[plane]) {
        const AlignedTable spatial = buildSpatialTable(e.kernS, e.diameter[plane], e.sdev[plane], e.cs[plane]);
        // Scales idev to the bit depth: 7.0 stays 7.0 at 8 bits, and becomes 7.0 * 1023 / 255,
        // about 28.08, at 10 bits.
        const AlignedTable diff = buildDiffTable(e.kernI, peak, e.d2, e.idev[plane] * peak / 255.0);
        // Holds bare pointers into the two tables above, which must therefore live until
        // referencePlane returns. The diff pointer is moved to the table's centre entry, not left
        // at its start.
        const reference::Tables t{spatial.get(), diff.get() + diffTableCentre(peak, e.d2), e.diameter[plane], peak,
                                  e.d2};
        reference::referencePlane(view(src), view(pp), MutablePlaneView<Sample>{expected.data(), w, w, h}, t,
                                  referenceEstimate(e.resType, t));
    } else {
        // An unselected plane is expected to equal `src`, even when `pp` is another clip.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expected[static_cast<std::size_t>(y) * w + x] = view(src).row(y)[x];
    }
    // A failed ASSERT leaves this function only, so the caller still goes on to the next plane.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(sampleAt(out, plane, x, y), expected[static_cast<std::size_t>(y) * w + x])
                << "plane " << plane << " at " << x << "," << y;
}

inline void expectFrameMatches(const lh::Frame& out, const lh::Frame& src, const lh::Frame& pp,
                               const ExpectedParams& e) {
    const int bits = src.format().bitsPerSample;
    const int peak = (1 << bits) - 1;
    // Compares addresses, not fields: both frames must refer to the same format object, which is
    // stricter than having equal formats.
    ASSERT_EQ(&out.format(), &src.format());
    ASSERT_EQ(out.width(), src.width());
    ASSERT_EQ(out.height(), src.height());
    for (int p = 0; p < src.numPlanes(); ++p) {
        // 8-bit samples take one byte and any other depth is read as two bytes, so this helper is
        // for integer clips of at most 16 bits.
        if (bits == 8)
            expectPlaneMatches<std::uint8_t>(out, src, pp, p, e, peak);
        else
            expectPlaneMatches<std::uint16_t>(out, src, pp, p, e, peak);
    }
}

}  // namespace lisselmark::test

#endif
