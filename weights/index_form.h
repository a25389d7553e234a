// How the intensity index of a window sample is formed from its window's
// centre c, the sample n and n's partner m mirrored through the centre.
#ifndef LISSELMARK_WEIGHTS_INDEX_FORM_H
#define LISSELMARK_WEIGHTS_INDEX_FORM_H

namespace lisselmark {

enum class IndexForm {
    Plain,     // c - n
    Doubled,   // 2 (c - n): d2 on a window that leaves the plane
    Mirrored,  // (2c - n) - m: d2 on a window inside the plane
};

}  // namespace lisselmark

#endif
