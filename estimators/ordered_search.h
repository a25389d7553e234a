#ifndef LISSELMARK_ESTIMATORS_ORDERED_SEARCH_H
#define LISSELMARK_ESTIMATORS_ORDERED_SEARCH_H

#include <cstdint>

#include "estimators/median_kernels.h"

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

// searchInOrder with the lanes in one vector and no branches but the loop's
// (values that repeat or not at random cost no mispredictions); the same
// additions in the same order. Always inlined, so that a level's kernel
// that calls it gets a copy built with its own instructions.
template <class Key>
[[gnu::always_inline]] inline unsigned searchInOrderSideBySide(const OrderedKeys<Key>& keys, const double* halves,
                                                               unsigned searching, Key* results) {
    using Sums = double __attribute__((vector_size(8 * kMedianGroup)));
    using Bits = std::int64_t __attribute__((vector_size(8 * kMedianGroup)));
    static_assert(kMedianGroup == 4, "the lanes below are spelled out for four outputs");
    const auto bits = [](unsigned set, int l) { return (set >> l & 1u) ? std::int64_t{-1} : std::int64_t{0}; };
    Bits open = {bits(searching, 0), bits(searching, 1), bits(searching, 2), bits(searching, 3)};
    const Sums half = {halves[0], halves[1], halves[2], halves[3]};
    Sums running = {}, pool = {};
    Bits found = {}, at = {};
    Key previous = keys.count > 0 ? keys.values[keys.order[0]] : Key{};
    for (int s = 0; s < keys.count; ++s) {
        const std::uint32_t a = keys.order[s];
        const Key value = keys.values[a];
        // A new value closes the previous value's pool; otherwise +0.0 is added.
        const Bits fresh = Bits{} - static_cast<std::int64_t>(value != previous);
        running = running + reinterpret_cast<Sums>(reinterpret_cast<Bits>(pool) & fresh);
        const Bits hit = open & (running > half);
        at = (at & ~hit) | ((Bits{} + static_cast<std::int64_t>(previous)) & hit);
        found |= hit;
        open &= ~hit;
        if ((open[0] | open[1] | open[2] | open[3]) == 0) break;
        const std::int32_t* from = keys.weightAt + static_cast<std::ptrdiff_t>(a) * kMedianGroup;
        const Sums w = {keys.weights[from[0]], keys.weights[from[1]], keys.weights[from[2]], keys.weights[from[3]]};
        pool = reinterpret_cast<Sums>(reinterpret_cast<Bits>(pool) & ~fresh) + w;
        previous = value;
    }
    // The last value's pool.
    running = running + pool;
    const Bits hit = open & (running > half);
    at = (at & ~hit) | ((Bits{} + static_cast<std::int64_t>(previous)) & hit);
    found |= hit;
    unsigned hits = 0;
    for (int l = 0; l < kMedianGroup; ++l)
        if (found[l] != 0) {
            hits |= 1u << l;
            results[l] = static_cast<Key>(at[l]);
        }
    return hits;
}

}  // namespace lisselmark

#endif
