/*
 * Turns a header line into a StreamHeader, derives plane sizes and offsets from it, and turns it
 * back into text. Parsing checks the magic, then splits the rest at spaces and checks each field
 * by its first letter before keeping it verbatim. Output is built from those kept fields alone, so
 * a change to width, height or colourSpace does not reach the written line. Anything rejected ends
 * in a Y4mError.
 */
#include "y4m/stream_header.h"

#include "y4m/y4m_error.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace lisselmark::y4m {

namespace {

constexpr const char kMagic[] = "YUV4MPEG2";
// sizeof counts the terminating NUL, hence the minus one: 9 characters.
constexpr std::size_t kMagicLength = sizeof(kMagic) - 1;

[[noreturn]] void fieldError(const std::string& field, const std::string& what) {
    throw Y4mError("header field '" + printable(field) + "': " + what);
}

// Decimal digits only, at most `limit`.
std::optional<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t limit) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so a long run of digits is refused before value can overflow.
        // Leading zeros pass.
        if (value > limit) return std::nullopt;
    }
    return value;
}

int parseDimension(const std::string& field, const char* name) {
    const auto value = parseUnsigned(field.substr(1), kMaxDimension);
    // Zero is refused here, which lets parseStreamHeader read a dimension of 0 as a missing field.
    if (!value || *value == 0) {
        fieldError(field,
                   std::string("the ") + name + " must be a whole number from 1 to " + std::to_string(kMaxDimension));
    }
    return static_cast<int>(*value);
}

// "num:den", both zero (unknown) or both positive.
void checkRatio(const std::string& field, const char* name) {
    const std::string value = field.substr(1);
    const std::size_t colon = value.find(':');
    std::optional<std::uint64_t> num, den;
    // Without a colon both numbers stay empty and the test below fails. A second colon ends up in
    // den, where it is not a digit. So "25:1" and "0:0" pass, while "25", "0:1" and "1:2:3" do
    // not.
    if (colon != std::string::npos) {
        num = parseUnsigned(value.substr(0, colon), 0xffffffffu);
        den = parseUnsigned(value.substr(colon + 1), 0xffffffffu);
    }
    if (!num || !den || ((*num == 0) != (*den == 0))) {
        fieldError(field,
                   std::string("the ") + name + " must be two whole numbers as num:den, both positive or both 0");
    }
}

void checkInterlacing(const std::string& field) {
    // The size test comes first, so field[1] is read only when it exists.
    if (field.size() != 2 || std::string("ptbm?").find(field[1]) == std::string::npos) {
        fieldError(field, "interlacing must be one of Ip, It, Ib, Im or I?");
    }
}

}  // namespace

int StreamHeader::planeWidth(int plane) const {
    if (plane == 0) return width;
    // Adding step - 1 before the shift rounds up: a width of 5 with subSamplingW 1 gives (5 + 2 -
    // 1) >> 1 = 3.
    const int step = 1 << colourSpace.subSamplingW;
    return (width + step - 1) >> colourSpace.subSamplingW;
}

int StreamHeader::planeHeight(int plane) const {
    if (plane == 0) return height;
    const int step = 1 << colourSpace.subSamplingH;
    return (height + step - 1) >> colourSpace.subSamplingH;
}

std::size_t StreamHeader::planeBytes(int plane) const {
    // Each factor is widened first, so the product is not computed in int.
    return static_cast<std::size_t>(planeWidth(plane)) * static_cast<std::size_t>(planeHeight(plane)) *
           static_cast<std::size_t>(bytesPerSample());
}

std::size_t StreamHeader::planeOffset(int plane) const {
    std::size_t offset = 0;
    // For 8-bit 4:2:0 at 4 x 4 the planes take 16, 4 and 4 bytes, so their offsets are 0, 16 and
    // 20.
    for (int p = 0; p < plane; ++p) offset += planeBytes(p);
    return offset;
}

// The offset just past the last plane is the size of the whole frame, 24 bytes in the 4 x 4 case.
std::size_t StreamHeader::frameBytes() const { return planeOffset(numPlanes()); }

void checkMagic(const std::string& start) {
    // Only the length both have is compared, so "YUV4" passes, while "YUV4MPEG2X" fails for want
    // of a space.
    const std::size_t n = std::min(start.size(), kMagicLength);
    if (start.compare(0, n, kMagic, n) != 0 || (start.size() > kMagicLength && start[kMagicLength] != ' ')) {
        throw Y4mError("not a YUV4MPEG2 stream: the header does not start with 'YUV4MPEG2' (found '" +
                       printable(start.substr(0, 16)) + "')");
    }
}

StreamHeader parseStreamHeader(const std::string& line) {
    checkMagic(line);
    // checkMagic accepts a mere prefix, but a complete header line needs the whole magic.
    if (line.size() < kMagicLength) {
        throw Y4mError("not a YUV4MPEG2 stream: the header line '" + printable(line) + "' is shorter than 'YUV4MPEG2'");
    }
    StreamHeader header;
    std::string seen;  // field letters met so far; only X may repeat
    std::size_t pos = kMagicLength;
    while (pos < line.size()) {
        // pos is on a space at each pass: checkMagic ensured it after the magic, and afterwards
        // pos is the end of a field, where find() stopped at a space.
        ++pos;  // the space before the field
        std::size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        std::string field = line.substr(pos, end - pos);
        pos = end;
        if (field.empty()) continue;  // tolerate doubled or trailing spaces

        const char tag = field[0];
        if (tag != 'X') {
            if (seen.find(tag) != std::string::npos) fieldError(field, "the field appears twice");
            seen += tag;
        }
        switch (tag) {
        case 'W': header.width = parseDimension(field, "width"); break;
        case 'H': header.height = parseDimension(field, "height"); break;
        case 'C': header.colourSpace = parseColourSpace(field.substr(1)); break;
        case 'F': checkRatio(field, "frame rate"); break;
        case 'A': checkRatio(field, "pixel aspect ratio"); break;
        case 'I': checkInterlacing(field); break;
        case 'X': break;
        default: fieldError(field, "unknown field");
        }
        // Reached only by fields that passed their check, since fieldError never returns. The move
        // comes last because the cases above still read the field.
        header.fields.push_back(std::move(field));
    }
    if (header.width == 0) throw Y4mError("header field 'W' (width) is missing");
    if (header.height == 0) throw Y4mError("header field 'H' (height) is missing");
    // Widened because 65536 x 65536, which the side limits allow, would overflow a 32-bit int.
    // 65536 x 4096 is exactly the limit and passes.
    if (static_cast<long long>(header.width) * header.height > kMaxPixels) {
        throw Y4mError("header fields 'W" + std::to_string(header.width) + "' and 'H" + std::to_string(header.height) +
                       "': the picture exceeds " + std::to_string(kMaxPixels) + " samples");
    }
    return header;
}

StreamHeader withLength(StreamHeader header, std::optional<long long> frames) {
    static const std::string kLengthField = "XLENGTH=";
    std::vector<std::string>& fields = header.fields;
    const auto isLength = [](const std::string& field) { return field.compare(0, kLengthField.size(), kLengthField) == 0; };
    const auto first = std::find_if(fields.begin(), fields.end(), isLength);
    if (first == fields.end()) return header;
    if (frames) *first = kLengthField + std::to_string(*frames);
    // With a count, the first length field keeps its place with the new value and only later ones
    // go. Without a count, removal starts at the first, so none remains.
    fields.erase(std::remove_if(frames ? first + 1 : first, fields.end(), isLength), fields.end());
    return header;
}

std::string formatStreamHeader(const StreamHeader& header) {
    std::string line = kMagic;
    for (const std::string& field : header.fields) {
        line += ' ';
        line += field;
    }
    line += '\n';
    return line;
}

}  // namespace lisselmark::y4m
