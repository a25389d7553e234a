// The window samples of a median group as the level kernels read them; only
// for sources compiled once per vector level.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_GROUP_SAMPLES_H
#define LISSELMARK_ESTIMATORS_MEDIAN_MEDIAN_GROUP_SAMPLES_H

#include <cstdint>
#include <type_traits>

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

// A median group's Group consecutive samples from p, as the scalar routine
// reads them (above peak as peak), taken from words of at most 64 bits with
// shifts: the table lookups already keep the load units busy.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "sample l of a word is the l-th from its low end");

// Clamp false: samples known to be at most peak.
template <class Sample, int Group, bool Clamp = true>
[[gnu::always_inline]] inline void readGroupSamples(const Sample* p, unsigned peak, unsigned (&out)[Group]) {
    constexpr int kPerWord = Group * sizeof(Sample) > 8 ? static_cast<int>(8 / sizeof(Sample)) : Group;
    using Word = std::conditional_t<kPerWord * sizeof(Sample) == 4, std::uint32_t, std::uint64_t>;
    static_assert(sizeof(Word) == kPerWord * sizeof(Sample) && Group % kPerWord == 0,
                  "whole words hold the group's samples");
    constexpr unsigned kSampleMask = sizeof(Sample) == 1 ? 0xFFu : 0xFFFFu;
    for (int at = 0; at < Group; at += kPerWord) {
        Word word;
        __builtin_memcpy(&word, p + at, sizeof word);
        for (int l = 0; l < kPerWord; ++l) {
            const unsigned value = static_cast<unsigned>(word >> (8 * sizeof(Sample) * l)) & kSampleMask;
            // 8-bit samples never exceed their peak.
            out[at + l] = Clamp && sizeof(Sample) > 1 && value > peak ? peak : value;
        }
    }
}

}  // namespace

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
