// The test plugin's Invert on one plane: every sample v becomes peak - v.
#ifndef LISSELMARK_TESTS_HOST_TEST_PLUGIN_INVERT_PLANE_H
#define LISSELMARK_TESTS_HOST_TEST_PLUGIN_INVERT_PLANE_H

#include <cstddef>
#include <cstdint>

namespace hosttest {

template <class T>
void invertPlane(const uint8_t *src, ptrdiff_t srcStride, uint8_t *dst, ptrdiff_t dstStride, int w, int h, int peak) {
    for (int y = 0; y < h; ++y) {
        const T *s = reinterpret_cast<const T *>(src + y * srcStride);
        T *d = reinterpret_cast<T *>(dst + y * dstStride);
        for (int x = 0; x < w; ++x) d[x] = static_cast<T>(peak - s[x]);
    }
}

}  // namespace hosttest

#endif
