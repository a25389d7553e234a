// Host frames pad every row up to their stride, so a read past a row's end
// lands in memory that AddressSanitizer considers valid. Poisoning the padding
// of input frames makes such reads findings.
#ifndef LISSELMARK_FUZZ_PADDING_POISON_H
#define LISSELMARK_FUZZ_PADDING_POISON_H

#include <cstddef>

#include "lisselmark/host/host.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define LISSELMARK_FUZZ_POISON 1
#endif
#endif

namespace lisselmark::fuzz {

// Marks the bytes between each row's last sample and the next row as
// unaddressable. The frame must stay read-only from here on (the host copies
// planes row by row, never the padding), and the allocator clears the marks
// when the buffer is freed.
inline void poisonPadding(const host::Frame& frame) {
#ifdef LISSELMARK_FUZZ_POISON
    for (int p = 0; p < frame.numPlanes(); ++p) {
        const std::size_t rowBytes =
            static_cast<std::size_t>(frame.width(p)) * static_cast<std::size_t>(frame.format().bytesPerSample);
        const std::size_t stride = static_cast<std::size_t>(frame.stride(p));
        for (int y = 0; y < frame.height(p); ++y)
            ASAN_POISON_MEMORY_REGION(frame.readPtr(p) + y * stride + rowBytes, stride - rowBytes);
    }
#else
    (void)frame;
#endif
}

}  // namespace lisselmark::fuzz

#endif
