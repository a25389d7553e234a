#include "weights/aligned_table.h"

#include <cstdint>
#include <limits>
#include <new>

namespace lisselmark {

AlignedTable allocateAlignedTable(std::size_t count) {
    constexpr std::size_t kAlignment = 64;
    if (count > (std::numeric_limits<std::size_t>::max() - kAlignment) / sizeof(double))
        throw std::bad_alloc();
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t bytes = (count * sizeof(double) + kAlignment - 1) / kAlignment * kAlignment;
    void* p = std::aligned_alloc(kAlignment, bytes == 0 ? kAlignment : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return AlignedTable(static_cast<double*>(p));
}

}  // namespace lisselmark
