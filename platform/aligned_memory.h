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

// Zeroed scratch memory on a 64-byte boundary, released when it goes, for the
// kernels compiled per vector level. None of it is inline or a template, so
// a level's object file emits no copy of it that the linker could hand to
// code built for another level (as std::vector's members can be).
class ScratchMemory {
public:
    explicit ScratchMemory(std::size_t bytes);  // throws std::bad_alloc
    ~ScratchMemory();
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;

    void* data() const noexcept;

private:
    void* memory_;
};

}  // namespace lisselmark

#endif
