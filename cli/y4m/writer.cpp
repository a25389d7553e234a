/*
 * Writes a YUV4MPEG2 stream: the header line at construction, then a marker line and the packed
 * picture for each frame. Both writeFrame() forms go through formatFrame(), which builds the bytes
 * without touching the stream, and writeFormatted(), which sends them; frames therefore land in
 * the order of the writeFormatted() calls. Each write is flushed and checked at once, so a failure
 * is tied to the header or to a frame number.
 */
#include "y4m/writer.h"

#include "y4m/sample_order.h"
#include "y4m/y4m_error.h"

#include <cstring>
#include <utility>

namespace lisselmark::y4m {

Writer::Writer(std::ostream& out, StreamHeader header) : out_(out), header_(std::move(header)) {
    // The parameter has been moved from by now, so the line is built from header_.
    const std::string line = formatStreamHeader(header_);
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    check("the header");
}

void Writer::writeFrame(const std::string& params, const PlaneRows* planes) {
    formatFrame(params, planes, frameBuffer_);
    writeFormatted(frameBuffer_);
}

void Writer::formatFrame(const std::string& params, const PlaneRows* planes, std::vector<std::uint8_t>& bytes) const {
    // One buffer written with one call: a write per row costs a system call
    // per row.
    const std::string line = "FRAME" + params + "\n";
    bytes.resize(line.size() + header_.frameBytes());
    std::memcpy(bytes.data(), line.data(), line.size());
    std::uint8_t* out = bytes.data() + line.size();
    for (int p = 0; p < header_.numPlanes(); ++p) {
        const std::size_t rowBytes =
            static_cast<std::size_t>(header_.planeWidth(p)) * static_cast<std::size_t>(header_.bytesPerSample());
        const int height = header_.planeHeight(p);
        const std::uint8_t* row = planes[p].data;
        // Padding in the source rows is left behind: with 10 samples of 2 bytes and a stride of
        // 64, row advances by 64 and out by 20.
        for (int y = 0; y < height; ++y, row += planes[p].stride, out += rowBytes) std::memcpy(out, row, rowBytes);
    }
    if (header_.bytesPerSample() == 2 && !kNativeIsLittleEndian) {
        // The swap starts after the marker line, which is text and has no byte order.
        swapSampleBytes(bytes.data() + line.size(), header_.frameBytes() / 2);
    }
}

void Writer::writeFormatted(const std::vector<std::uint8_t>& bytes) {
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    // The count moves on only after the check, so an error names the frame just tried.
    check("frame " + std::to_string(framesWritten_));
    ++framesWritten_;
}

void Writer::writeFrame(const Frame& frame) {
    // The plane pointers below follow from the header alone, so a smaller buffer would be read
    // past its end.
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
    if (!out_) throw Y4mError("cannot write " + what + " to the output");
}

}  // namespace lisselmark::y4m
