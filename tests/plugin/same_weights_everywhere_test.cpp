// A clip whose output once depended on the platform's sin: at two entries
// of its intensity table the C libraries' sines differ in the last bit, and
// the weighted median of sample (1, 1) sits on an exact tie between them.
// With correctly rounded weights every build and level gives 9814.
#include <vector>

#include "plugin_fixture.h"

namespace lisselmark::test {
namespace {

class SameWeightsEverywhere : public PluginTest {};

TEST_F(SameWeightsEverywhere, SineLobeMedianOnATie) {
    const int rows[4][4] = {{9814, 9806, 9729, 9824},
                            {9838, 9720, 9766, 9836},
                            {9859, 9843, 9727, 9810},
                            {9750, 9764, 9917, 9805}};
    lh::Frame frame = core_.newFrame(formatOf({lh::ColorFamily::Gray, 14, 0, 0, 4, 4}), 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) setSample(frame, 0, x, y, rows[y][x]);
    std::vector<lh::Frame> frames;
    frames.push_back(std::move(frame));
    lh::Map args;
    args.setClip("clip", core_.clipFromFrames(std::move(frames)));
    args.setInts("diameter", {3});
    args.setInt("d2", 1);
    args.setInt("kerni", 0);
    args.setInt("restype", 2);
    const lh::Map out = call(args);
    ASSERT_FALSE(out.hasError()) << *out.error();
    EXPECT_EQ(sampleAt(out.getClip("clip").getFrame(0), 0, 1, 1), 9814);
}

}  // namespace
}  // namespace lisselmark::test
