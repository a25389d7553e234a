// Lane shuffles of the compiler's generic vectors with lanes chosen at
// compile time. Clang and GCC from 12 spell them __builtin_shufflevector,
// which may also give a shorter vector; the GCC of older systems (which
// builds the portable Linux libraries) has only __builtin_shuffle, whose
// result is as long as its input. Every GCC takes the second form, so that
// the shuffles the tests run are the ones the portable libraries hold.
// (Vectors are passed through memory: a function taking or returning one
// would change the baseline's calling convention.)
#ifndef LISSELMARK_PLATFORM_VECTOR_SHUFFLE_H
#define LISSELMARK_PLATFORM_VECTOR_SHUFFLE_H

namespace lisselmark {

// Lane Index[i] of `from` in lane i of `to`, for as many lanes as `to` has
// (at most as many as `from`: a shorter `to` takes the first of them).
template <int... Index, class Shorter, class Vector>
[[gnu::always_inline]] inline void shuffleLanes(Shorter& to, const Vector& from) {
    static_assert(sizeof(Shorter) <= sizeof(Vector) && sizeof(Vector) % sizeof(Shorter) == 0,
                  "a vector of at most the source's lanes");
#if defined(__clang__)
    to = __builtin_shufflevector(from, from, Index...);
#else
    using Lanes = decltype(from == from);  // integers as wide as the lanes: the shuffle's mask
    const Vector all = __builtin_shuffle(from, Lanes{Index...});
    __builtin_memcpy(&to, &all, sizeof to);
#endif
}

}  // namespace lisselmark

#endif
