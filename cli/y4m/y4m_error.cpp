/*
 * Copies or escapes one byte at a time; maxLength counts input bytes, so 40 of them can give 160
 * characters plus the dots.
 */
#include "y4m/y4m_error.h"

namespace lisselmark::y4m {

std::string printable(std::string_view bytes, std::size_t maxLength) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    const std::size_t shown = bytes.size() < maxLength ? bytes.size() : maxLength;
    for (std::size_t i = 0; i < shown; ++i) {
        // Unsigned, because a negative char shifted right would index before kHex.
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Backslash is escaped too, so a literal \x41 in the input shows as \x5cx41.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (shown < bytes.size()) out += "...";
    return out;
}

}  // namespace lisselmark::y4m
