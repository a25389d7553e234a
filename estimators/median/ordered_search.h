#ifndef LISSELMARK_ESTIMATORS_MEDIAN_ORDERED_SEARCH_H
#define LISSELMARK_ESTIMATORS_MEDIAN_ORDERED_SEARCH_H

#include <cstdint>

#include "estimators/median/median_kernels.h"

namespace lisselmark {

// The keys of up to kMedianGroup neighbouring outputs, in one ascending
// order shared by all of them: each key is a window sample (or a centre) of
// one or more of the outputs, and carries a weight for each lane, +0.0 in
// the lanes whose window it is not part of.
template <class Key>
struct OrderedKeys {
    const Key* values = nullptr;           // by key index
    const std::uint32_t* order = nullptr;  // key indices by ascending value, equal values in index order
    int count = 0;
    const std::int32_t* weightAt = nullptr;  // lane l of key a weighs weights[weightAt[a * kMedianGroup + l]]
    const double* weights = nullptr;
};

// The weighted medians of the lanes set in `searching`, all walking the
// shared order in step. Each lane pools the weights of equal values in the
// order of their keys (so in visiting order, where the key indices follow
// it), adds each pool to a running sum from 0.0 in ascending value order and
// stops at the first value at which the sum exceeds its half; a lane's
// results entry then holds that value. Returns the lanes that stopped so, as
// bits. A value absent from a lane's window gives it a pool of +0.0, which
// leaves its running sum as it is: the sums are those of a histogram of
// every value, searched from 0.
template <class Key>
unsigned searchInOrder(const OrderedKeys<Key>& keys, const double* halves, unsigned searching, Key* results) {
    double running[kMedianGroup] = {}, pool[kMedianGroup] = {};
    unsigned found = 0;
    Key previous = keys.count > 0 ? keys.values[keys.order[0]] : Key{};
    // Adds each lane's pool of `previous` to its running sum.
    const auto closePools = [&] {
        for (int l = 0; l < kMedianGroup; ++l) {
            running[l] = running[l] + pool[l];
            if ((searching >> l & 1u) && running[l] > halves[l]) {
                results[l] = previous;
                found |= 1u << l;
                searching &= ~(1u << l);
            }
            pool[l] = 0.0;
        }
    };
    for (int s = 0; s < keys.count && searching != 0; ++s) {
        const std::uint32_t a = keys.order[s];
        const Key value = keys.values[a];
        if (value != previous) closePools();
        previous = value;
        const std::int32_t* from = keys.weightAt + static_cast<std::ptrdiff_t>(a) * kMedianGroup;
        for (int l = 0; l < kMedianGroup; ++l) pool[l] = pool[l] + keys.weights[from[l]];
    }
    closePools();
    return found;
}

// searchInOrder for Groups groups of keys of the same count at once, each
// group's lanes in one vector, with no branches but the loop's (values that
// repeat or not at random cost no mispredictions): the same additions in the
// same order. Lane l of group g is lane g * kMedianGroup + l of `halves`,
// `searching`, `results` and the bits returned. Several groups overlap their
// chains of additions. Always inlined, so that a level's kernel
// that calls it gets a copy built with its own instructions.
template <int Groups, class Key>
[[gnu::always_inline]] inline unsigned searchInOrderSideBySide(const OrderedKeys<Key>* keys, const double* halves,
                                                               unsigned searching, Key* results) {
    using Sums = double __attribute__((vector_size(8 * kMedianGroup)));
    using Bits = std::int64_t __attribute__((vector_size(8 * kMedianGroup)));
    static_assert(kMedianGroup == 4, "the lanes below are spelled out for four outputs");
    const auto bits = [searching](int l) { return (searching >> l & 1u) ? std::int64_t{-1} : std::int64_t{0}; };
    const auto asBits = [](Sums v) { return reinterpret_cast<Bits>(v); };
    const auto asSums = [](Bits v) { return reinterpret_cast<Sums>(v); };
    const int count = keys[0].count;
    Bits open[Groups], at[Groups], previous[Groups];
    Sums half[Groups], running[Groups], pool[Groups];
    for (int g = 0; g < Groups; ++g) {
        const int l = g * kMedianGroup;
        open[g] = Bits{bits(l), bits(l + 1), bits(l + 2), bits(l + 3)};
        half[g] = Sums{halves[l], halves[l + 1], halves[l + 2], halves[l + 3]};
        running[g] = pool[g] = Sums{};
        at[g] = Bits{};
        previous[g] = Bits{} + static_cast<std::int64_t>(count > 0 ? keys[g].values[keys[g].order[0]] : Key{});
    }
    // Adds the pool of the previous value where `closing` is set (+0.0
    // elsewhere); the lanes it takes past their halves stop there.
    const auto close = [&](int g, Bits closing) {
        running[g] = running[g] + asSums(asBits(pool[g]) & closing);
        const Bits hit = open[g] & (running[g] > half[g]);
        at[g] = hit ? previous[g] : at[g];
        open[g] &= ~hit;
    };
    for (int s = 0; s < count; ++s) {
        for (int g = 0; g < Groups; ++g) {
            const std::uint32_t a = keys[g].order[s];
            const Bits value = Bits{} + static_cast<std::int64_t>(keys[g].values[a]);
            const Bits same = value == previous[g];  // all lanes alike
            close(g, ~same);
            const std::int32_t* from = keys[g].weightAt + static_cast<std::ptrdiff_t>(a) * kMedianGroup;
            const double* w = keys[g].weights;
            pool[g] = asSums(asBits(pool[g]) & same) + Sums{w[from[0]], w[from[1]], w[from[2]], w[from[3]]};
            previous[g] = value;
        }
        // Every few steps, an end once no lane searches.
        if ((s & 3) == 3) {
            Bits stillOpen = open[0];
            for (int g = 1; g < Groups; ++g) stillOpen |= open[g];
            if ((stillOpen[0] | stillOpen[1] | stillOpen[2] | stillOpen[3]) == 0) break;
        }
    }
    unsigned hits = 0;
    for (int g = 0; g < Groups; ++g) {
        close(g, Bits{} - 1);  // the last value's pool
        for (int l = 0; l < kMedianGroup; ++l)
            if (open[g][l] == 0 && (searching >> (g * kMedianGroup + l) & 1u)) {
                hits |= 1u << (g * kMedianGroup + l);
                results[g * kMedianGroup + l] = static_cast<Key>(at[g][l]);
            }
    }
    return hits;
}

}  // namespace lisselmark

#endif
