/*
 * Reads a YUV4MPEG2 stream from front to back: the constructor consumes the header line, and each
 * readFrame() then takes one marker line and the number of picture bytes the header implies.
 * Samples are put into native byte order before their range is checked, since the check reads them
 * as native integers. framesRead_ moves on only after a frame has passed, so an error carries the
 * number of the frame that failed. countRemainingFrames() looks ahead by seeking and then returns
 * to where it started.
 */
#include "y4m/reader.h"

#include "y4m/line_reader.h"
#include "y4m/sample_order.h"
#include "y4m/y4m_error.h"

#include <algorithm>
#include <cstring>

namespace lisselmark::y4m {

namespace {

constexpr const char kFrameMarker[] = "FRAME";
constexpr std::size_t kFrameMarkerLength = sizeof(kFrameMarker) - 1;

// The first read of a frame buffer; it then doubles up to the frame size, so
// a header that promises huge frames costs memory only as data arrives.
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;

// Accepts "FRAME" alone or followed by a space, so "FRAMES" fails. A line shorter than the marker
// already fails the comparison, which keeps the index in range.
bool isFrameLine(const std::string& line) {
    return line.compare(0, kFrameMarkerLength, kFrameMarker) == 0 &&
           (line.size() == kFrameMarkerLength || line[kFrameMarkerLength] == ' ');
}

// Whether the text read so far could still become a frame marker.
bool couldBeFrameLine(const std::string& line) {
    // Only the length both texts have is compared: "FRA" passes, "FRX" does not.
    const std::size_t n = std::min(line.size(), kFrameMarkerLength);
    return line.compare(0, n, kFrameMarker, n) == 0 &&
           (line.size() <= kFrameMarkerLength || line[kFrameMarkerLength] == ' ');
}

StreamHeader readHeader(std::istream& in) {
    std::string line;
    switch (readLine(in, line, kMaxLineLength)) {
    case LineResult::Complete: break;
    case LineResult::ReadError: throw Y4mError("read error in the header");
    case LineResult::EndOfInput: throw Y4mError("the input is empty: no YUV4MPEG2 header");
    case LineResult::Truncated:
        // A wrong magic is the better message for an input that is not y4m at all.
        checkMagic(line);
        throw Y4mError("truncated header: the input ends after " + std::to_string(line.size()) +
                       " bytes, before the header's end of line");
    case LineResult::TooLong:
        checkMagic(line);
        throw Y4mError("header too long: no end of line within " + std::to_string(kMaxLineLength) + " bytes");
    }
    return parseStreamHeader(line);
}

void checkSampleRange(const StreamHeader& header, const std::uint8_t* data, long long frameNumber) {
    const int bits = header.colourSpace.bitsPerSample;
    // 8-bit and 16-bit samples fill their storage, so no value can be too high; at 10 bits
    // anything above 1023 is refused.
    if (bits == 8 || bits == 16) return;
    const std::uint16_t max = static_cast<std::uint16_t>(header.colourSpace.maxSample());
    for (int p = 0; p < header.numPlanes(); ++p) {
        const std::size_t count = header.planeBytes(p) / 2;
        const std::uint8_t* plane = data + header.planeOffset(p);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint16_t value;
            // memcpy reads the sample whatever the alignment of the byte buffer.
            std::memcpy(&value, plane + 2 * i, 2);
            if (value > max) {
                const int width = header.planeWidth(p);
                throw Y4mError("frame " + std::to_string(frameNumber) + ": plane " + std::to_string(p) +
                               " holds the value " + std::to_string(value) +
                               " at x=" + std::to_string(i % static_cast<std::size_t>(width)) +
                               ", y=" + std::to_string(i / static_cast<std::size_t>(width)) + ", above the " +
                               std::to_string(bits) + "-bit maximum " + std::to_string(max));
            }
        }
    }
}

}  // namespace

Reader::Reader(std::istream& in) : in_(in), header_(readHeader(in)) {}

bool Reader::readFrame(Frame& frame) {
    const std::string where = "frame " + std::to_string(framesRead_);
    std::string line;
    const LineResult result = readLine(in_, line, kMaxLineLength);
    if (result == LineResult::ReadError || in_.bad()) throw Y4mError(where + ": read error");
    if (result == LineResult::EndOfInput) return false;
    // An incomplete line is judged by what came, so input cut off after "FRA" is reported as
    // truncated and not as a wrong marker.
    if (result == LineResult::Complete ? !isFrameLine(line) : !couldBeFrameLine(line)) {
        throw Y4mError(where + ": expected the marker 'FRAME', found '" + printable(line, 16) + "'");
    }
    if (result == LineResult::Truncated) {
        throw Y4mError(where + ": truncated frame header: the input ends before its end of line");
    }
    if (result == LineResult::TooLong) {
        throw Y4mError(where + ": frame header too long: no end of line within " + std::to_string(kMaxLineLength) +
                       " bytes");
    }
    frame.params = line.substr(kFrameMarkerLength);

    const std::size_t total = header_.frameBytes();
    std::size_t got = 0;
    // A buffer that already has room for the frame is filled by one read. A new one for a 5 MiB
    // frame is filled up to 1, 2, 4 and then 5 MiB.
    if (frame.data.capacity() >= total) {
        frame.data.resize(total);
    } else {
        frame.data.resize(std::min(total, kFirstChunk));
    }
    for (;;) {
        in_.read(reinterpret_cast<char*>(frame.data.data() + got),
                 static_cast<std::streamsize>(frame.data.size() - got));
        got += static_cast<std::size_t>(in_.gcount());
        if (in_.bad()) throw Y4mError(where + ": read error in the picture data");
        // A short read on a stream that is not bad means the input ended inside the frame.
        if (got < frame.data.size()) {
            throw Y4mError(where + ": truncated frame: " + std::to_string(got) + " of " + std::to_string(total) +
                           " bytes of picture data");
        }
        if (got == total) break;
        frame.data.resize(std::min(total, 2 * frame.data.size()));
    }

    if (header_.bytesPerSample() == 2 && !kNativeIsLittleEndian) {
        swapSampleBytes(frame.data.data(), total / 2);
    }
    checkSampleRange(header_, frame.data.data(), framesRead_);
    ++framesRead_;
    return true;
}

std::optional<Reader::FrameCount> Reader::countRemainingFrames() {
    const std::istream::pos_type start = in_.tellg();
    // Input that cannot tell its position, such as a pipe, gets no count; clear() drops any error
    // flags so that readFrame() can go on.
    if (start == std::istream::pos_type(-1)) {
        in_.clear();
        return std::nullopt;
    }
    in_.seekg(0, std::ios::end);
    const std::istream::pos_type end = in_.tellg();
    in_.seekg(start);
    if (end == std::istream::pos_type(-1) || !in_) {
        in_.clear();
        in_.seekg(start);
        return std::nullopt;
    }

    const auto frameBytes = static_cast<std::streamoff>(header_.frameBytes());
    FrameCount count;
    std::string line;
    while (in_.tellg() != end) {
        const bool marker = readLine(in_, line, kMaxLineLength) == LineResult::Complete && isFrameLine(line);
        // The picture starts right after the marker line, and one that would pass the end counts
        // as cut short. With 6-byte marker lines, 100-byte pictures and 250 bytes left, two frames
        // end at 106 and 212; the third would end at 318, so the result is 2 with cleanEnd false.
        const std::istream::pos_type next = in_.tellg() + frameBytes;
        if (!marker || next > end) {
            count.cleanEnd = false;
            break;
        }
        ++count.wholeFrames;
        in_.seekg(next);
    }
    // Running into the end while reading a marker leaves error flags on the stream, so they are
    // cleared before the position is restored.
    in_.clear();
    in_.seekg(start);
    return count;
}

}  // namespace lisselmark::y4m
