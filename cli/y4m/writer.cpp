#include "y4m/writer.h"

#include "y4m/sample_order.h"
#include "y4m/y4m_error.h"

#include <cstring>
#include <utility>

namespace lisselmark::y4m {

Writer::Writer(std::ostream& out, StreamHeader header) : out_(out), header_(std::move(header)) {
    const std::string line = formatStreamHeader(header_);
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    out_.flush();
    check("the header");
}

void Writer::writeFrame(const std::string& params, const PlaneRows* planes) {
    out_ << "FRAME" << params << '\n';
    const bool swap = header_.bytesPerSample() == 2 && !kNativeIsLittleEndian;
    for (int p = 0; p < header_.numPlanes(); ++p) {
        const std::size_t rowBytes =
            static_cast<std::size_t>(header_.planeWidth(p)) * static_cast<std::size_t>(header_.bytesPerSample());
        const int height = header_.planeHeight(p);
        const std::uint8_t* row = planes[p].data;
        for (int y = 0; y < height; ++y, row += planes[p].stride) {
            if (swap) {
                rowBuffer_.assign(row, row + rowBytes);
                swapSampleBytes(rowBuffer_.data(), rowBytes / 2);
                out_.write(reinterpret_cast<const char*>(rowBuffer_.data()), static_cast<std::streamsize>(rowBytes));
            } else {
                out_.write(reinterpret_cast<const char*>(row), static_cast<std::streamsize>(rowBytes));
            }
        }
    }
    out_.flush();
    check("frame " + std::to_string(framesWritten_));
    ++framesWritten_;
}

void Writer::writeFrame(const Frame& frame) {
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
