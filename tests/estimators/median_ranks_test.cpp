// The deeper-sample medians' ranking kernels at every level against the
// plain stable ranking: ranks are exact, so a wrong order among equal values
// shows here even where the sums it changes would round alike.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "estimators/median_kernels.h"
#include "estimators/value_ranks.h"
#include "platform/isa_level.h"

namespace lisselmark {
namespace {

// Values up to `most`, with room for the kernels' padding.
std::vector<std::uint16_t> randomValues(std::mt19937& rng, int count, int most) {
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count + kMedianCountPadding), 0);
    std::uniform_int_distribution<int> pick(0, most);
    for (int a = 0; a < count; ++a) values[static_cast<std::size_t>(a)] = static_cast<std::uint16_t>(pick(rng));
    return values;
}

std::vector<std::uint16_t> plainRanks(const std::vector<std::uint16_t>& values, int count) {
    std::vector<std::uint16_t> ranks(values.size() + StableRanks::kStep, 0);
    std::vector<std::uint16_t> padded(values);
    padded.resize(ranks.size(), 0);
    StableRanks::rank(padded.data(), count, ranks.data());
    ranks.resize(static_cast<std::size_t>(count));
    return ranks;
}

std::vector<std::uint16_t> firstOf(const std::vector<std::uint16_t>& ranks, int count) {
    return std::vector<std::uint16_t>(ranks.begin(), ranks.begin() + count);
}

TEST(MedianRankKernels, MatchThePlainStableRanks) {
    std::mt19937 rng(17);
    int levelsWithKernels = 0;
    for (IsaLevel level : runnableIsaLevels()) {
        const MedianKernels& kernels = medianKernelsFor(level);
        if (!kernels.rankValues || !kernels.slideRanks || !kernels.addCentreRanks) continue;
        ++levelsWithKernels;
        SCOPED_TRACE(isaLevelName(level));
        for (int most : {3, 65535}) {  // many equal values, and few
            for (int count : {1, 31, 32, 33, 112, 300}) {
                const std::vector<std::uint16_t> values = randomValues(rng, count, most);
                std::vector<std::uint16_t> ranks(values.size(), 0);
                kernels.rankValues(values.data(), count, ranks.data());
                EXPECT_EQ(firstOf(ranks, count), plainRanks(values, count)) << count << " values up to " << most;
            }
            for (int width : {8, 12, 16}) {
                for (int rows : {5, 9, 13}) {
                    // A window and the one a row further down, then four centres.
                    const std::vector<std::uint16_t> column = randomValues(rng, (rows + 1) * width + 4, most);
                    const std::vector<std::uint16_t> above(column.begin(), column.begin() + rows * width);
                    std::vector<std::uint16_t> below(column.begin() + width, column.end());
                    const int keys = rows * width;
                    std::vector<std::uint16_t> windowRanks = plainRanks(above, keys);
                    windowRanks.resize(static_cast<std::size_t>(keys + kMedianCountPadding), 0);
                    kernels.slideRanks(below.data(), width, rows, column.data(), windowRanks.data());
                    EXPECT_EQ(firstOf(windowRanks, keys), plainRanks(below, keys))
                        << width << " x " << rows << " up to " << most;
                    for (int centres : {0, 4}) {
                        std::vector<std::uint16_t> ranks(below.size(), 0);
                        kernels.addCentreRanks(below.data(), keys, centres, plainRanks(below, keys).data(), ranks.data());
                        EXPECT_EQ(firstOf(ranks, keys + centres), plainRanks(below, keys + centres))
                            << width << " x " << rows << " and " << centres << " centres, up to " << most;
                    }
                }
            }
        }
    }
    if (levelsWithKernels == 0) GTEST_SKIP() << "this machine or build has no vector level with the medians' kernels";
}

}  // namespace
}  // namespace lisselmark
