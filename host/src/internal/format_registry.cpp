/*
 * Keeps one Format object per distinct combination of family, sample type, depth and subsampling,
 * so that equal formats of one registry can be compared by address. A lookup validates the
 * combination, searches the existing objects and creates one if none matches, with search and
 * creation under the same lock so that two threads cannot both add it.
 */
#include "internal/format_registry.h"

#include <algorithm>
#include <string>

namespace lisselmark::host::detail {

namespace {

bool isValid(ColorFamily family, SampleType type, int bits, int ssW, int ssH) {
    if (bits < 8 || bits > 32) return false;
    if (type == SampleType::Float && bits != 16 && bits != 32) return false;
    if (ssW < 0 || ssH < 0 || ssW > 4 || ssH > 4) return false;
    if (family != ColorFamily::YUV && (ssW != 0 || ssH != 0)) return false;
    return true;
}

std::string subsamplingName(int ssW, int ssH) {
    if (ssW == 0 && ssH == 0) return "444";
    if (ssW == 1 && ssH == 0) return "422";
    if (ssW == 1 && ssH == 1) return "420";
    if (ssW == 0 && ssH == 1) return "440";
    if (ssW == 2 && ssH == 0) return "411";
    if (ssW == 2 && ssH == 2) return "410";
    return "ss" + std::to_string(ssW) + std::to_string(ssH);
}

std::string formatName(ColorFamily family, SampleType type, int bits, int ssW, int ssH) {
    // Float depths become letters, so 16-bit float gray is "GrayH", while 10-bit integer YUV with
    // subsampling 1 and 0 is "YUV422P10".
    std::string depth = type == SampleType::Float ? (bits == 16 ? "H" : "S") : std::to_string(bits);
    switch (family) {
    case ColorFamily::Gray: return "Gray" + depth;
    case ColorFamily::RGB: return "RGBP" + depth;
    case ColorFamily::YUV: return "YUV" + subsamplingName(ssW, ssH) + "P" + depth;
    }
    return "?";
}

}  // namespace

const Format *FormatRegistry::get(ColorFamily family, SampleType type, int bitsPerSample, int subSamplingW,
                                  int subSamplingH) {
    if (!isValid(family, type, bitsPerSample, subSamplingW, subSamplingH)) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &f : formats_) {
        if (f->colorFamily == family && f->sampleType == type && f->bitsPerSample == bitsPerSample &&
            f->subSamplingW == subSamplingW && f->subSamplingH == subSamplingH)
            return f.get();
    }
    auto f = std::make_unique<Format>();
    // Ids count from 1 in order of creation. They stay unique because formats are never removed.
    f->id = static_cast<int>(formats_.size()) + 1;
    f->colorFamily = family;
    f->sampleType = type;
    f->bitsPerSample = bitsPerSample;
    // Samples take 1, 2 or 4 bytes: 10 bits need 2, and 17 to 32 bits need 4.
    f->bytesPerSample = bitsPerSample <= 8 ? 1 : bitsPerSample <= 16 ? 2 : 4;
    f->subSamplingW = subSamplingW;
    f->subSamplingH = subSamplingH;
    f->numPlanes = family == ColorFamily::Gray ? 1 : 3;
    f->name = formatName(family, type, bitsPerSample, subSamplingW, subSamplingH);
    formats_.push_back(std::move(f));
    // The vector owns pointers, so this address stays valid when later formats make it grow.
    return formats_.back().get();
}

bool FormatRegistry::owns(const Format *format) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only addresses are compared and `format` is never dereferenced, so a pointer from elsewhere
    // can be asked about.
    return std::any_of(formats_.begin(), formats_.end(), [format](const auto &f) { return f.get() == format; });
}

}  // namespace lisselmark::host::detail
