/*
 * Writes the header on construction, then each frame as a text line followed by its planes. The
 * Frame overload checks the size and points into the frame's data, then calls the PlaneRows
 * overload, which writes planes directly if their memory matches the stream's layout and otherwise
 * assembles the frame in frameBuffer_. Each write is flushed and then checked, and the frame count
 * rises only after the check passes.
 */
#include "y4m/writer.h"

#include "y4m/sample_order.h"
#include "y4m/y4m_error.h"

#include <cstring>
#include <utility>

namespace lisselmark::y4m {

Writer::Writer(std::ostream& out, StreamHeader header) : out_(out), header_(std::move(header)) {
    // Uses header_, as the parameter has already been moved from.
    const std::string line = formatStreamHeader(header_);
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    check("the header");
}

void Writer::writeFrame(const std::string& params, const PlaneRows* planes) {
    const std::string line = "FRAME" + params + "\n";
    if (writesInPlace(planes)) {
        // Large pieces bypass the stream's buffer: the system copies each
        // plane straight from the frame, in three calls or so per frame.
        out_.write(line.data(), static_cast<std::streamsize>(line.size()));
        for (int p = 0; p < header_.numPlanes(); ++p) {
            out_.write(reinterpret_cast<const char*>(planes[p].data),
                       static_cast<std::streamsize>(header_.planeBytes(p)));
        }
    } else {
        // One buffer written with one call: rows written one by one would
        // cost a system call per row.
        formatFrame(line, planes);
        out_.write(reinterpret_cast<const char*>(frameBuffer_.data()), static_cast<std::streamsize>(frameBuffer_.size()));
    }
    // Flushing before the check brings out a failure that buffered bytes would otherwise hide
    // until a later frame.
    out_.flush();
    check("frame " + std::to_string(framesWritten_));
    ++framesWritten_;
}

bool Writer::writesInPlace(const PlaneRows* planes) const {
    if (header_.bytesPerSample() == 2 && !kNativeIsLittleEndian) return false;
    for (int p = 0; p < header_.numPlanes(); ++p) {
        const auto rowBytes = static_cast<std::ptrdiff_t>(header_.planeWidth(p)) * header_.bytesPerSample();
        // The stride of a single-row plane is never used, so it need not match.
        if (planes[p].stride != rowBytes && header_.planeHeight(p) > 1) return false;
    }
    return true;
}

void Writer::formatFrame(const std::string& line, const PlaneRows* planes) {
    // Later frames of similar size reuse the capacity already allocated.
    frameBuffer_.resize(line.size() + header_.frameBytes());
    std::memcpy(frameBuffer_.data(), line.data(), line.size());
    std::uint8_t* out = frameBuffer_.data() + line.size();
    for (int p = 0; p < header_.numPlanes(); ++p) {
        const std::size_t rowBytes =
            static_cast<std::size_t>(header_.planeWidth(p)) * static_cast<std::size_t>(header_.bytesPerSample());
        const int height = header_.planeHeight(p);
        const std::uint8_t* row = planes[p].data;
        // The source advances by stride and the output by rowBytes, which drops row padding: with
        // stride 64 and 60-byte rows, 4 bytes are skipped each time.
        for (int y = 0; y < height; ++y, row += planes[p].stride, out += rowBytes) std::memcpy(out, row, rowBytes);
    }
    if (header_.bytesPerSample() == 2 && !kNativeIsLittleEndian) {
        // Starts after the text line, which must not be swapped, and counts samples rather than
        // bytes.
        swapSampleBytes(frameBuffer_.data() + line.size(), header_.frameBytes() / 2);
    }
}

void Writer::writeFrame(const Frame& frame) {
    // The plane pointers below rely on this size; a shorter buffer would be read past its end.
    if (frame.data.size() != header_.frameBytes()) {
        throw Y4mError("frame " + std::to_string(framesWritten_) + ": holds " + std::to_string(frame.data.size()) +
                       " bytes where the stream's frames have " + std::to_string(header_.frameBytes()));
    }
    PlaneRows planes[3];
    for (int p = 0; p < header_.numPlanes(); ++p) {
        planes[p].data = frame.data.data() + header_.planeOffset(p);
        planes[p].stride = static_cast<std::ptrdiff_t>(header_.planeWidth(p)) * header_.bytesPerSample();
    }
    writeFrame(frame.params, planes);
}

void Writer::check(const std::string& what) {
    // A stream's error state persists until cleared, so one check covers all the writes before it.
    if (!out_) throw Y4mError("cannot write " + what + " to the output");
}

}  // namespace lisselmark::y4m
