/*
 * Turns raw 64-byte-aligned memory into an owning table, reporting failure as std::bad_alloc.
 */
#include "weights/aligned_table.h"

#include <cstdint>
#include <limits>
#include <new>

namespace lisselmark {

AlignedTable allocateAlignedTable(std::size_t count) {
    constexpr std::size_t kAlignment = 64;
    // Tested by division because the product below could wrap to a small size.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(double)) throw std::bad_alloc();
    void* p = allocateAligned(kAlignment, count * sizeof(double));
    if (p == nullptr) throw std::bad_alloc();
    return AlignedTable(static_cast<double*>(p));
}

}  // namespace lisselmark
