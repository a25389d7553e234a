/*
 * Runs the plugin on small random clips and compares each output plane with a dense weighted plane
 * fit worked out from the same source frame. The plugin is called once per case; then each plane
 * goes to expectPlaneMatches with a callback that spreads a gathered window over two square
 * buffers and fits them. The settings put into args are repeated in ExpectedParams, so a change to
 * one needs the same change in the other.
 */
#include <optional>
#include <vector>

#include "dense_regression_fit.h"
#include "expected_output.h"
#include "plugin_fixture.h"

namespace lisselmark::testing {
namespace {

using lh::ColorFamily;

// The literal fit on the window's buffers, laid out by window position.
std::optional<int> referenceRegression(const reference::Window& win, int diameter, int peak) {
    // Positions without a sample keep value 0 and weight 0. With diameter 5 the sample at row 1,
    // column 2 lands at index 7.
    std::vector<double> values(static_cast<std::size_t>(diameter) * diameter, 0.0);
    std::vector<double> weights(values.size(), 0.0);
    for (const reference::WindowSample& s : win.samples) {
        values[static_cast<std::size_t>(s.i) * diameter + s.j] = s.n;
        weights[static_cast<std::size_t>(s.i) * diameter + s.j] = s.w;
    }
    return reference::denseRegressionFit(values.data(), weights.data(), win.validCols, win.validRows, win.firstCol,
                                         win.firstRow, diameter / 2, diameter, peak);
}

// A maxValue of -1 lets randomClip draw up to the peak; 1100 in the 10-bit case also gives samples
// above its peak of 1023.
struct RegressionCase {
    ClipSpec clip;
    bool d2;
    bool withPp;
    int maxValue;
};

TEST_F(PluginTest, RegressionFramesMatchTheLiteralFit) {
    const RegressionCase cases[] = {
        {{ColorFamily::YUV, 8, 1, 1, 20, 14, 1}, false, false, -1},
        {{ColorFamily::YUV, 8, 1, 1, 20, 14, 1}, true, true, -1},
        {{ColorFamily::Gray, 10, 0, 0, 16, 12, 1}, true, false, 1100},
        {{ColorFamily::YUV, 16, 0, 0, 12, 10, 1}, false, true, -1},
    };
    for (const RegressionCase& c : cases) {
        const lh::Clip src = randomClip(c.clip, 21, c.maxValue);
        const lh::Clip pp = randomClip(c.clip, 22, c.maxValue);
        lh::Map args;
        args.setClip("clip", src);
        if (c.withPp) args.setClip("ppclip", pp);
        args.setInt("restype", 3);
        args.setInt("d2", c.d2);
        args.setInts("diameter", {5, 3});
        const lh::Map out = call(args);
        ASSERT_FALSE(out.hasError()) << *out.error();
        ExpectedParams e;
        e.d2 = c.d2;
        e.diameter[1] = e.diameter[2] = 3;
        const lh::Frame source = src.getFrame(0);
        const lh::Frame result = out.getClip("clip").getFrame(0);
        const int peak = samplesPeak(c.clip.bits);
        for (int p = 0; p < source.numPlanes(); ++p) {
            ExpectedParams onePlane = e;
            // One plane at a time, because fit is bound to the diameter of plane p.
            for (int q = 0; q < 3; ++q) onePlane.process[q] = q == p;
            const int d = e.diameter[p];
            const WindowEstimate fit = [d, peak](const reference::Window& w) { return referenceRegression(w, d, peak); };
            // The template type must match the stored sample size, one byte at 8 bits and two at
            // 10 or 16.
            if (c.clip.bits == 8)
                expectPlaneMatches<std::uint8_t>(result, source, c.withPp ? pp.getFrame(0) : source, p, onePlane,
                                                 peak, fit);
            else
                expectPlaneMatches<std::uint16_t>(result, source, c.withPp ? pp.getFrame(0) : source, p, onePlane,
                                                  peak, fit);
        }
    }
}

}  // namespace
}  // namespace lisselmark::testing
