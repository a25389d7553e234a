// Cache hints for the kernels compiled per vector level, so it lives in the
// level's namespace, as the vector layer does.
//
// Kernels that walk a plane in strips of columns read and write only a few
// cache lines of each row before they move to the next: a pattern that the
// processor's own prefetchers follow poorly when the plane is not in a near
// cache, which is the usual case in a pipeline (the source frame was just
// written by another thread, the output buffer last read by another). Those
// kernels ask for the rows they reach next a few rows ahead.
#ifndef LISSELMARK_PLATFORM_PREFETCH_H
#define LISSELMARK_PLATFORM_PREFETCH_H

#include <cstdint>

#ifndef LISSELMARK_LEVEL
#error "platform/prefetch.h is only for sources compiled once per vector level"
#endif

namespace lisselmark::LISSELMARK_LEVEL {

// How far ahead of the row being filtered a strip kernel asks for rows: at
// about a microsecond a strip row, two rows cover a miss to memory (measured:
// one row left part of the gain, four gained no more).
inline constexpr int kStripRowsAhead = 2;

// Asks for every cache line that holds a byte of [begin, end), to be read or
// (ForWrite) to be written.
template <bool ForWrite>
[[gnu::always_inline]] inline void prefetchSpan(const void* begin, const void* end) {
    constexpr std::uintptr_t kLineBytes = 64;
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    for (auto line = reinterpret_cast<std::uintptr_t>(begin) & ~(kLineBytes - 1); line < last; line += kLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(line), ForWrite ? 1 : 0, 3);
}

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
