// The deeper-sample medians' ranking by counting, compiled once per level
// whose counting is written in the compiler's generic vectors: the stable
// ranks of 16-bit values and the counts of the smaller ones among 32-bit
// keys (for the float medians).

#include <cstdint>

#include "platform/vector.h"

#include "estimators/median/rank_blocks.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// 16-bit counters in the compiler's generic vectors (the layer's lanes are
// doubles); a comparison gives all ones (-1) where it holds.
constexpr int kWidth = kGenericVectorBytes / 2;
using Words = std::uint16_t __attribute__((vector_size(kGenericVectorBytes)));
using SignedWords = std::int16_t __attribute__((vector_size(kGenericVectorBytes)));

template <int Steps>
void rankBlock(const std::uint16_t* values, int count, int first, std::uint16_t* ranks) {
    Words step[Steps], counts[Steps], lanes;
    for (int l = 0; l < kWidth; ++l) lanes[l] = static_cast<std::uint16_t>(l);
    for (int s = 0; s < Steps; ++s) {
        __builtin_memcpy(&step[s], values + first + s * kWidth, sizeof(Words));
        counts[s] = Words{};
    }
    countBefore<kWidth, Steps>(count, first, [&](int s, int b, Before how) {
        const Words value = Words{} + values[b];
        SignedWords before;
        if (how == Before::Less)
            before = value < step[s];
        else if (how == Before::AtMost)
            before = value <= step[s];
        else {
            // A named 16-bit scalar: the sanitizers' checks make a cast's
            // result an int, which a vector of 16-bit lanes refuses.
            const std::uint16_t place = static_cast<std::uint16_t>((b - first) % kWidth);
            before = (value < step[s]) | ((value == step[s]) & (lanes > place));
        }
        counts[s] -= reinterpret_cast<Words>(before);
    });
    for (int s = 0; s < Steps; ++s) __builtin_memcpy(ranks + first + s * kWidth, &counts[s], sizeof(Words));
}

constexpr int kRankWidth = kWidth;

// 32-bit keys, counted against every key b: all the smaller ones.
constexpr int kKeyWidth = kGenericVectorBytes / sizeof(std::uint32_t);
using Keys = std::uint32_t __attribute__((vector_size(kGenericVectorBytes)));

template <int Steps>
void countKeyBlock(const std::uint32_t* keys, int count, int first, std::uint32_t* smaller) {
    Keys step[Steps], counts[Steps];
    for (int s = 0; s < Steps; ++s) {
        __builtin_memcpy(&step[s], keys + first + s * kKeyWidth, sizeof(Keys));
        counts[s] = Keys{};
    }
    for (int b = 0; b < count; ++b) {
        const Keys key = Keys{} + keys[b];
        for (int s = 0; s < Steps; ++s) counts[s] -= reinterpret_cast<Keys>(key < step[s]);
    }
    for (int s = 0; s < Steps; ++s) __builtin_memcpy(smaller + first + s * kKeyWidth, &counts[s], sizeof(Keys));
}

}  // namespace

LM_COUNTING_ENTRY_POINTS

}  // namespace lisselmark::LISSELMARK_LEVEL
