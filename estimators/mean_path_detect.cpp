// Which mean paths the processor can run.

#include "estimators/mean_plane.h"

#include <initializer_list>

#include "platform/cpu_features.h"

namespace lisselmark {

bool meanPathSupported(MeanPath path) {
    switch (path) {
    case MeanPath::Scalar:
        return true;
    case MeanPath::Avx2:
#if defined(LISSELMARK_HAVE_AVX2_PATH)
        // AVX2 and FMA are reported separately; the path needs both.
        return cpuFeatures().avx2 && cpuFeatures().fma;
#else
        return false;
#endif
    case MeanPath::Avx512:
        // Not built: this path is named for processors with AVX-512, which
        // none of the measured ones has.
        return false;
    }
    return false;
}

MeanPath bestMeanPath() {
    for (MeanPath path : {MeanPath::Avx512, MeanPath::Avx2})
        if (meanPathSupported(path)) return path;
    return MeanPath::Scalar;
}

const char* meanPathName(MeanPath path) {
    switch (path) {
    case MeanPath::Scalar:
        return "scalar";
    case MeanPath::Avx2:
        return "avx2";
    case MeanPath::Avx512:
        return "avx512";
    }
    return "unknown";
}

}  // namespace lisselmark
