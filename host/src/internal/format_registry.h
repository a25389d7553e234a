// The formats of one core: one object per distinct format.
#ifndef LISSELMARK_HOST_INTERNAL_FORMAT_REGISTRY_H
#define LISSELMARK_HOST_INTERNAL_FORMAT_REGISTRY_H

#include <memory>
#include <mutex>
#include <vector>

#include "lisselmark/host/format.h"

namespace lisselmark::host::detail {

class FormatRegistry {
public:
    // The format object, made on first use; null for an invalid combination
    // (bits outside 8..32, float other than 16 or 32 bits, subsampled gray or
    // RGB, subsampling above 4).
    const Format *get(ColorFamily family, SampleType type, int bitsPerSample, int subSamplingW, int subSamplingH);
    bool owns(const Format *format) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Format>> formats_;
};

}  // namespace lisselmark::host::detail

#endif
