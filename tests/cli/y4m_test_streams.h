// Small YUV4MPEG2 streams made in memory for the tests.
#pragma once

#include "y4m/stream_header.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lisselmark::y4m::test {

// The file bytes of one frame's picture: every sample a different mix of its
// position, plane and `seed`, kept within the bit depth; 16-bit samples
// little-endian.
inline std::string patternPicture(const StreamHeader& header, int seed) {
    std::string bytes;
    const int max = header.colourSpace.maxSample();
    for (int p = 0; p < header.numPlanes(); ++p) {
        for (int y = 0; y < header.planeHeight(p); ++y) {
            for (int x = 0; x < header.planeWidth(p); ++x) {
                // Unsigned, so that large seeds wrap instead of overflowing.
                const std::uint32_t mix =
                    static_cast<std::uint32_t>(x) * 7919u + static_cast<std::uint32_t>(y) * 104729u +
                    static_cast<std::uint32_t>(p) * 1299709u + static_cast<std::uint32_t>(seed) * 15485863u;
                const std::uint32_t value = (mix ^ (mix >> 13)) % static_cast<std::uint32_t>(max + 1);
                bytes += static_cast<char>(value & 0xff);
                if (header.bytesPerSample() == 2) bytes += static_cast<char>(value >> 8);
            }
        }
    }
    return bytes;
}

// A whole stream: the header line, then each picture after "FRAME<params>\n".
inline std::string makeStream(const std::string& headerLine, const std::vector<std::string>& pictures,
                              const std::string& params = "") {
    std::string stream = headerLine + "\n";
    for (const std::string& picture : pictures) stream += "FRAME" + params + "\n" + picture;
    return stream;
}

// Frames of the pictures of seeds firstSeed, firstSeed + 1, ...
inline std::string patternStream(const std::string& headerLine, int frames, int firstSeed = 0) {
    const StreamHeader header = parseStreamHeader(headerLine);
    std::vector<std::string> pictures;
    for (int i = 0; i < frames; ++i) pictures.push_back(patternPicture(header, firstSeed + i));
    return makeStream(headerLine, pictures);
}

}  // namespace lisselmark::y4m::test
