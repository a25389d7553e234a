// What the filter must produce, computed with the straightforward reference
// walk from explicitly given parameters.
#ifndef LISSELMARK_TESTS_PLUGIN_EXPECTED_OUTPUT_H
#define LISSELMARK_TESTS_PLUGIN_EXPECTED_OUTPUT_H

#include <functional>
#include <optional>
#include <vector>

#include "plugin_fixture.h"
#include "reference_walk.h"
#include "weights/weight_tables.h"

namespace lisselmark::testing {

struct ExpectedParams {
    bool process[3] = {true, true, true};
    int diameter[3] = {5, 5, 5};
    double sdev[3] = {1.4, 1.4, 1.4};
    double idev[3] = {7.0, 7.0, 7.0};  // before scaling by peak / 255
    double cs[3] = {1.0, 1.0, 1.0};
    bool d2 = false;
    int kernS = 2;
    int kernI = 2;
};

using WindowEstimate = std::function<std::optional<int>(const reference::Window&)>;

// Checks `out` against the reference: selected planes filtered from `src`
// with centres from `pp`, the others copied.
template <class Sample>
void expectPlaneMatches(const lh::Frame& out, const lh::Frame& src, const lh::Frame& pp, int plane,
                        const ExpectedParams& e, int peak, const WindowEstimate& estimate) {
    auto view = [plane](const lh::Frame& f) {
        return PlaneView<Sample>{reinterpret_cast<const Sample*>(f.readPtr(plane)),
                                 f.stride(plane) / static_cast<std::ptrdiff_t>(sizeof(Sample)), f.width(plane),
                                 f.height(plane)};
    };
    const int w = src.width(plane), h = src.height(plane);
    std::vector<Sample> expected(static_cast<std::size_t>(w) * h);
    if (e.process[plane]) {
        const AlignedTable spatial = buildSpatialTable(e.kernS, e.diameter[plane], e.sdev[plane], e.cs[plane]);
        const AlignedTable diff = buildDiffTable(e.kernI, peak, e.d2, e.idev[plane] * peak / 255.0);
        const reference::Tables t{spatial.get(), diff.get() + diffTableCentre(peak, e.d2), e.diameter[plane], peak,
                                  e.d2};
        reference::referencePlane(view(src), view(pp), MutablePlaneView<Sample>{expected.data(), w, w, h}, t,
                                  estimate);
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expected[static_cast<std::size_t>(y) * w + x] = view(src).row(y)[x];
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(sampleAt(out, plane, x, y), expected[static_cast<std::size_t>(y) * w + x])
                << "plane " << plane << " at " << x << "," << y;
}

inline void expectFrameMatches(const lh::Frame& out, const lh::Frame& src, const lh::Frame& pp,
                               const ExpectedParams& e, const WindowEstimate& estimate = reference::referenceMean) {
    const int bits = src.format().bitsPerSample;
    const int peak = (1 << bits) - 1;
    ASSERT_EQ(&out.format(), &src.format());
    ASSERT_EQ(out.width(), src.width());
    ASSERT_EQ(out.height(), src.height());
    for (int p = 0; p < src.numPlanes(); ++p) {
        if (bits == 8)
            expectPlaneMatches<std::uint8_t>(out, src, pp, p, e, peak, estimate);
        else
            expectPlaneMatches<std::uint16_t>(out, src, pp, p, e, peak, estimate);
    }
}

}  // namespace lisselmark::testing

#endif
