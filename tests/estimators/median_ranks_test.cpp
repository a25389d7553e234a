// The deeper-sample medians' ranking kernels at every level against the
// plain stable ranking: ranks are exact, so a wrong order among equal values
// shows here even where the sums it changes would round alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "estimators/median/median_kernels.h"
#include "estimators/median/value_ranks.h"
#include "platform/isa_level.h"

namespace lisselmark {
namespace {

// More than any level's ranking reads and writes past the last key.
constexpr int kPadding = 64;

// Values up to `most`, with room for the kernels' padding.
std::vector<std::uint16_t> randomValues(std::mt19937& rng, int count, int most) {
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count + kPadding), 0);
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

// The plain stable ranks of 32-bit keys, by their definition.
std::vector<std::uint32_t> plainRanks(const std::vector<std::uint32_t>& keys, int count) {
    std::vector<std::uint32_t> ranks(static_cast<std::size_t>(count), 0);
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            ranks[static_cast<std::size_t>(a)] += keys[b] < keys[a] || (keys[b] == keys[a] && b < a);
    return ranks;
}

// Keys up to `most`, with room for the kernels' padding.
std::vector<std::uint32_t> randomKeys(std::mt19937& rng, int count, std::uint32_t most) {
    std::vector<std::uint32_t> keys(static_cast<std::size_t>(count + kPadding), 0);
    std::uniform_int_distribution<std::uint32_t> pick(0, most);
    for (int a = 0; a < count; ++a) keys[static_cast<std::size_t>(a)] = pick(rng);
    return keys;
}

template <class Key>
std::vector<Key> firstOf(const std::vector<Key>& ranks, int count) {
    return std::vector<Key>(ranks.begin(), ranks.begin() + count);
}

// A window's ranks slid a row down, and its centres' ranks added, against
// the plain stable ranks, for rows as wide as the medians' groups make them.
template <class Key, class Slide, class AddCentres, class Draw>
void checkSliding(Slide slide, AddCentres addCentres, Draw draw, const char* most) {
    for (int width : {8, 12, 16, 20}) {
        for (int rows : {5, 9, 13}) {
            // A window and the one a row further down, then four centres.
            const std::vector<Key> column = draw((rows + 1) * width + 4);
            const std::vector<Key> above(column.begin(), column.begin() + rows * width);
            std::vector<Key> below(column.begin() + width, column.end());
            const int keys = rows * width;
            std::vector<Key> windowRanks = plainRanks(above, keys);
            windowRanks.resize(static_cast<std::size_t>(keys + kPadding), 0);
            slide(below.data(), width, rows, column.data(), windowRanks.data());
            EXPECT_EQ(firstOf(windowRanks, keys), plainRanks(below, keys)) << width << " x " << rows << " up to " << most;
            std::vector<Key> belowRanks = plainRanks(below, keys);
            belowRanks.resize(windowRanks.size(), 0);  // the kernels' padding
            for (int centres : {0, 4}) {
                std::vector<Key> ranks(below.size(), 0);
                addCentres(below.data(), keys, centres, belowRanks.data(), ranks.data());
                EXPECT_EQ(firstOf(ranks, keys + centres), plainRanks(below, keys + centres))
                    << width << " x " << rows << " and " << centres << " centres, up to " << most;
            }
        }
    }
}

TEST(MedianRankKernels, MatchThePlainStableRanks) {
    std::mt19937 rng(17);
    for (IsaLevel level : runnableIsaLevels()) {
        const MedianKernels& kernels = medianKernelsFor(level);
        SCOPED_TRACE(isaLevelName(level));
        for (int most : {3, 65535}) {  // many equal values, and few
            for (int count : {1, 31, 32, 33, 112, 300}) {
                const std::vector<std::uint16_t> values = randomValues(rng, count, most);
                std::vector<std::uint16_t> ranks(values.size(), 0);
                kernels.rankValues(values.data(), count, ranks.data());
                EXPECT_EQ(firstOf(ranks, count), plainRanks(values, count)) << count << " values up to " << most;
            }
            checkSliding<std::uint16_t>(kernels.slideRanks, kernels.addCentreRanks,
                                        [&](int count) { return randomValues(rng, count, most); },
                                        most == 3 ? "3" : "65535");
        }
        // The float medians' keys: many equal ones, and keys on either side
        // of the top bit, which signed comparisons would misorder.
        for (std::uint32_t most : {3u, 0xFFFFFFFFu})
            checkSliding<std::uint32_t>(kernels.slideKeyRanks, kernels.addKeyCentreRanks,
                                        [&](int count) { return randomKeys(rng, count, most); },
                                        most == 3u ? "3" : "2^32 - 1");
    }
}

// The counts of the values below each, by their definition.
template <class Key>
std::vector<Key> plainCountsBelow(const std::vector<Key>& keys, int count) {
    std::vector<Key> below(static_cast<std::size_t>(count), 0);
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b) below[static_cast<std::size_t>(a)] += keys[b] < keys[a];
    return below;
}

// A window's counts of the values below each, slid a row down, against
// those counted afresh: rows as wide as the groups make them (whose new row
// some levels count two keys at a time) and odd-sized windows.
template <class Key, class Slide, class Draw>
void checkSlidCounts(Slide slide, Draw draw, const char* most) {
    for (int width : {8, 9, 12, 15, 16, 20}) {
        for (int rows : {5, 9}) {
            const std::vector<Key> column = draw((rows + 1) * width);
            const std::vector<Key> above(column.begin(), column.begin() + rows * width);
            std::vector<Key> below(column.begin() + width, column.end());
            below.resize(below.size() + kPadding, 0);
            const int keys = rows * width;
            std::vector<Key> windowBelow = plainCountsBelow(above, keys);
            windowBelow.resize(static_cast<std::size_t>(keys + kPadding), 0);
            slide(below.data(), width, rows, column.data(), windowBelow.data());
            EXPECT_EQ(firstOf(windowBelow, keys), plainCountsBelow(below, keys))
                << width << " x " << rows << " up to " << most;
        }
    }
}

TEST(MedianRankKernels, SlideTheCountsOfValuesBelow) {
    std::mt19937 rng(23);
    for (IsaLevel level : runnableIsaLevels()) {
        const MedianKernels& kernels = medianKernelsFor(level);
        SCOPED_TRACE(isaLevelName(level));
        for (int most : {3, 65535}) {
            for (int count : {1, 33, 144}) {
                const std::vector<std::uint16_t> values = randomValues(rng, count, most);
                std::vector<std::uint16_t> below(values.size(), 0);
                kernels.countValuesBelow(values.data(), count, below.data());
                EXPECT_EQ(firstOf(below, count), plainCountsBelow(values, count)) << count << " values up to " << most;
            }
            checkSlidCounts<std::uint16_t>(kernels.slideValuesBelow,
                                           [&](int count) { return randomValues(rng, count, most); },
                                           most == 3 ? "3" : "65535");
        }
        for (std::uint32_t most : {3u, 0xFFFFFFFFu})
            checkSlidCounts<std::uint32_t>(kernels.slideKeysBelow,
                                           [&](int count) { return randomKeys(rng, count, most); },
                                           most == 3u ? "3" : "2^32 - 1");
    }
}

// The bins of a window's keys and of the centres after them, from the
// window's own counts: each the count of all keys below it, and the key of
// each bin used. Window sizes whose centres some levels count four or two
// keys at a time, and others.
template <class Key, class Bins, class Draw>
void checkBinsFromCounts(Bins binsFrom, Draw draw, const char* most) {
    for (int windowKeys : {60, 98, 144, 45}) {
        for (int centres : {0, 8}) {
            const std::vector<Key> keys = draw(windowKeys + centres);
            std::vector<Key> windowBelow = plainCountsBelow(keys, windowKeys);
            windowBelow.resize(static_cast<std::size_t>(windowKeys + kPadding), 0);
            std::vector<std::uint8_t> bins(static_cast<std::size_t>(windowKeys + centres + kPadding), 0);
            std::vector<Key> keyOfBin(256, 0);
            binsFrom(keys.data(), windowKeys, centres, windowBelow.data(), bins.data(), keyOfBin.data());
            const std::vector<Key> expected = plainCountsBelow(keys, windowKeys + centres);
            for (int a = 0; a < windowKeys + centres; ++a) {
                const std::size_t at = static_cast<std::size_t>(a);
                ASSERT_EQ(bins[at], expected[at]) << "key " << a << " of " << windowKeys << " + " << centres
                                                  << " up to " << most;
                EXPECT_EQ(keyOfBin[bins[at]], keys[at]) << "key " << a << " of " << windowKeys << " + " << centres;
            }
        }
    }
}

TEST(MedianRankKernels, BinTheKeysByTheCountsBelowThem) {
    std::mt19937 rng(29);
    for (IsaLevel level : runnableIsaLevels()) {
        const MedianKernels& kernels = medianKernelsFor(level);
        SCOPED_TRACE(isaLevelName(level));
        for (int most : {3, 65535})
            checkBinsFromCounts<std::uint16_t>(kernels.binsFromCounts,
                                               [&](int count) { return randomValues(rng, count, most); },
                                               most == 3 ? "3" : "65535");
        for (std::uint32_t most : {3u, 0xFFFFFFFFu})
            checkBinsFromCounts<std::uint32_t>(kernels.binsFromKeyCounts,
                                               [&](int count) { return randomKeys(rng, count, most); },
                                               most == 3u ? "3" : "2^32 - 1");
    }
}

// Spans of 255 and 256 values above the lowest (the most bins and one
// past them) at every count up to past a few vectors, the padding past the
// last value holding values far outside the span, which must not count.
TEST(MedianRankKernels, BinByDistanceFromTheLowestWhereTheSpanFits) {
    std::mt19937 rng(31);
    for (IsaLevel level : runnableIsaLevels()) {
        const MedianKernels& kernels = medianKernelsFor(level);
        SCOPED_TRACE(isaLevelName(level));
        for (int count = 1; count <= 100; ++count)
            for (int span : {0, 17, 255, 256}) {
                SCOPED_TRACE(::testing::Message() << count << " values spanning " << span);
                const int lowest = 40000 + count;
                std::vector<std::uint16_t> values = randomValues(rng, count, span);
                for (int a = 0; a < count; ++a) values[a] = static_cast<std::uint16_t>(values[a] + lowest);
                values[count > 1 ? 1 + rng() % (count - 1) : 0] = static_cast<std::uint16_t>(lowest);
                if (count > 1) values[0] = static_cast<std::uint16_t>(lowest + span);
                const int highest = *std::max_element(values.begin(), values.begin() + count);
                for (std::size_t a = count; a < values.size(); ++a) values[a] = a % 2 ? 0 : 65535;
                std::vector<std::uint8_t> bins(static_cast<std::size_t>(count + 64), 0xEE);
                int binCount = -7;
                const int got = kernels.binsFromLowest(values.data(), count, bins.data(), &binCount);
                if (highest - lowest >= kRankedBins) {
                    EXPECT_EQ(got, -1);
                    EXPECT_EQ(binCount, -7);
                    continue;
                }
                ASSERT_EQ(got, lowest);
                EXPECT_EQ(binCount, highest - lowest + 1);
                for (int a = 0; a < count; ++a) ASSERT_EQ(bins[a], values[a] - lowest) << "value " << a;
            }
    }
}

}  // namespace
}  // namespace lisselmark
