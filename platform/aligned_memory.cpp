#include "platform/aligned_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace lisselmark {

void* allocateAligned(std::size_t alignment, std::size_t bytes) noexcept {
    if (bytes > std::numeric_limits<std::size_t>::max() - alignment) return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = bytes == 0 ? alignment : (bytes + alignment - 1) / alignment * alignment;
#ifdef _WIN32
    // The Windows C runtime has no aligned_alloc; its aligned blocks need
    // their own release.
    return _aligned_malloc(rounded, alignment);
#else
    return std::aligned_alloc(alignment, rounded);
#endif
}

void freeAligned(void* memory) noexcept {
#ifdef _WIN32
    _aligned_free(memory);
#else
    std::free(memory);
#endif
}

ScratchMemory::ScratchMemory(std::size_t bytes) : memory_(allocateAligned(64, bytes)) {
    if (!memory_) throw std::bad_alloc();
    std::memset(memory_, 0, bytes);
}

ScratchMemory::~ScratchMemory() { freeAligned(memory_); }

void* ScratchMemory::data() const noexcept { return memory_; }

}  // namespace lisselmark
