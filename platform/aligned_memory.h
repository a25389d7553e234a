// Memory on a given power-of-two boundary, with its own release.
#ifndef LISSELMARK_PLATFORM_ALIGNED_MEMORY_H
#define LISSELMARK_PLATFORM_ALIGNED_MEMORY_H

#include <cstddef>

namespace lisselmark {

// `bytes` (rounded up to a multiple of `alignment`, at least one block) on an
// `alignment` boundary; nullptr when the system has no memory or the size does
// not fit. Release it with freeAligned, never with free.
void* allocateAligned(std::size_t alignment, std::size_t bytes) noexcept;
void freeAligned(void* memory) noexcept;

}  // namespace lisselmark

#endif
