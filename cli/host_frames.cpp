/*
 * Translates between the stream's layout, one buffer with the rows of its planes packed without
 * gaps, and the host's, separate planes with a stride each. hostFormat() picks the format that
 * clipInfo() declares and that callers hand to toHostFrame(); planeRows() serves the way back to
 * the writer.
 */
#include "host_frames.h"

#include <algorithm>
#include <cstring>

namespace lisselmark::cli {

const host::Format& hostFormat(host::Core& core, const y4m::ColourSpace& colourSpace) {
    return core.format(colourSpace.isMono() ? host::ColorFamily::Gray : host::ColorFamily::YUV,
                       host::SampleType::Integer, colourSpace.bitsPerSample, colourSpace.subSamplingW,
                       colourSpace.subSamplingH);
}

host::VideoInfo clipInfo(host::Core& core, const y4m::StreamHeader& header, int numFrames) {
    host::VideoInfo info;
    // Points at the core's format object, so the info must not outlive the core.
    info.format = &hostFormat(core, header.colourSpace);
    info.width = header.width;
    info.height = header.height;
    info.numFrames = numFrames;
    return info;
}

host::Frame toHostFrame(host::Core& core, const host::Format& format, const y4m::StreamHeader& header,
                        const y4m::Frame& frame) {
    host::Frame out = core.newFrame(format, header.width, header.height);
    const std::size_t bytesPerSample = static_cast<std::size_t>(header.bytesPerSample());
    for (int p = 0; p < header.numPlanes(); ++p) {
        // The host's chroma planes are rounded down where the stream's are
        // rounded up; such odd sizes never get past the filter, but the copy
        // stays within both planes anyway.
        const std::size_t sourceRow = static_cast<std::size_t>(header.planeWidth(p)) * bytesPerSample;
        // At width 5 in 4:2:0 the stream's chroma rows hold 3 samples and the host's 2, so 2 are
        // copied; at 10 bits that is 4 bytes.
        const std::size_t rowBytes = std::min(sourceRow, static_cast<std::size_t>(out.width(p)) * bytesPerSample);
        const int rows = std::min(header.planeHeight(p), out.height(p));
        const std::uint8_t* source = frame.data.data() + header.planeOffset(p);
        std::uint8_t* target = out.writePtr(p);
        const auto stride = static_cast<std::size_t>(out.stride(p));
        // Copied row by row, because the host's stride may be wider than the row.
        for (int y = 0; y < rows; ++y) {
            std::memcpy(target + static_cast<std::size_t>(y) * stride, source + static_cast<std::size_t>(y) * sourceRow,
                        rowBytes);
        }
    }
    return out;
}

std::array<y4m::PlaneRows, 3> planeRows(const host::Frame& frame) {
    // Value-initialised, so a Gray frame leaves planes 1 and 2 zeroed. The pointers borrow from
    // `frame`, which must outlive them.
    std::array<y4m::PlaneRows, 3> planes{};
    for (int p = 0; p < frame.numPlanes(); ++p) {
        planes[static_cast<std::size_t>(p)] = {frame.readPtr(p), frame.stride(p)};
    }
    return planes;
}

}  // namespace lisselmark::cli
