#ifndef LISSELMARK_ESTIMATORS_PLANE_VIEW_H
#define LISSELMARK_ESTIMATORS_PLANE_VIEW_H

#include <cstddef>

namespace lisselmark {

// A read-only plane of samples; the stride is counted in samples. (row() is
// always inlined, since vector kernels call it: see plane_walk.h.)
template <class Sample>
struct PlaneView {
    const Sample* data = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    [[gnu::always_inline]] const Sample* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

// A writable plane of samples; the stride is counted in samples.
template <class Sample>
struct MutablePlaneView {
    Sample* data = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    [[gnu::always_inline]] Sample* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

}  // namespace lisselmark

#endif
