#ifndef LISSELMARK_WEIGHTS_ALIGNED_TABLE_H
#define LISSELMARK_WEIGHTS_ALIGNED_TABLE_H

#include <cstddef>
#include <memory>

#include "platform/aligned_memory.h"

namespace lisselmark {

struct AlignedFree {
    void operator()(double* p) const noexcept { freeAligned(p); }
};

// A table of doubles on a cache-line boundary (at least 16-byte aligned).
using AlignedTable = std::unique_ptr<double[], AlignedFree>;

// Uninitialised table of `count` doubles; throws std::bad_alloc on failure or
// when the byte size does not fit in size_t.
AlignedTable allocateAlignedTable(std::size_t count);

}  // namespace lisselmark

#endif
