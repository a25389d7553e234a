/*
 * Maps the text of a 'C' header field to a sample layout through a table of chroma families and an
 * optional bit depth. The exact 8-bit 4:2:0 names are tried first, then each family's prefix with
 * whatever follows it; a tag that fits neither ends in one Y4mError.
 */
#include "y4m/colour_space.h"

#include "y4m/y4m_error.h"

#include <cstring>

namespace lisselmark::y4m {

namespace {

struct Family {
    const char* prefix;
    int subSamplingW;
    int subSamplingH;
    int numPlanes;
};

// 4:2:0 must stay first, because the siting names take their layout from kFamilies[0].
constexpr Family kFamilies[] = {
    {"420", 1, 1, 3},
    {"422", 1, 0, 3},
    {"444", 0, 0, 3},
    {"mono", 0, 0, 1},
};

// 8-bit 4:2:0 comes in several chroma sitings; the siting does not change
// the sample layout, and the tag is passed through to the output untouched.
constexpr const char* k420Sitings[] = {"420", "420jpeg", "420paldv", "420mpeg2"};

// "9" to "16", digits only, no leading zero.
bool parseDepth(const std::string& text, int& bits) {
    // At most two characters keep the value below 100, and bits is written only on success.
    if (text.empty() || text.size() > 2 || text[0] == '0') return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 9 || value > 16) return false;
    bits = value;
    return true;
}

ColourSpace make(const std::string& tag, const Family& family, int bits) {
    ColourSpace cs;
    cs.tag = tag;
    cs.bitsPerSample = bits;
    cs.subSamplingW = family.subSamplingW;
    cs.subSamplingH = family.subSamplingH;
    cs.numPlanes = family.numPlanes;
    return cs;
}

}  // namespace

// The layout comes from the defaults of ColourSpace; the tag is cleared because no field was
// written.
ColourSpace defaultColourSpace() {
    ColourSpace cs;
    cs.tag.clear();
    return cs;
}

ColourSpace parseColourSpace(const std::string& tag) {
    for (const char* siting : k420Sitings) {
        if (tag == siting) return make(tag, kFamilies[0], 8);
    }
    for (const Family& family : kFamilies) {
        const std::size_t prefixLength = std::strlen(family.prefix);
        if (tag.compare(0, prefixLength, family.prefix) != 0) continue;
        std::string rest = tag.substr(prefixLength);
        if (rest.empty()) return make(tag, family, 8);
        // High bit depths: "420p10", "444p16"; for mono just "mono10".
        const bool mono = family.numPlanes == 1;
        if (!mono) {
            // "420p10" leaves "p10" and then "10". "42010" lacks the 'p' and "420p8" fails the
            // depth test, so both reach the error below; no other prefix could match them.
            if (rest[0] != 'p') break;
            rest.erase(0, 1);
        }
        int bits = 0;
        if (parseDepth(rest, bits)) return make(tag, family, bits);
        break;
    }
    throw Y4mError("header field 'C" + printable(tag) +
                   "': unsupported colour space (supported: mono, 420, 420jpeg, 420paldv, "
                   "420mpeg2, 422, 444, and at 9 to 16 bits mono10, 420p10, 422p12, 444p16 "
                   "and the like)");
}

}  // namespace lisselmark::y4m
