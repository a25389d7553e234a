// The filter run directly through the built-in host, to compare the tool with.
#pragma once

#include "lisselmark/host/host.h"
#include "y4m/reader.h"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace lisselmark::cli::test {

// A parsed stream: its header and frames.
struct Stream {
    y4m::StreamHeader header;
    std::vector<y4m::Frame> frames;
};

// Reads until the reader reports no further frame, so a stream with only a header gives an empty
// `frames`. The one `frame` is reused for each read, and push_back stores a copy of it.
inline Stream parse(const std::string& bytes) {
    std::istringstream in(bytes);
    y4m::Reader reader(in);
    Stream stream{reader.header(), {}};
    y4m::Frame frame;
    while (reader.readFrame(frame)) stream.frames.push_back(frame);
    return stream;
}

// The filter run directly through the built-in host on the same pictures.
class DirectFilter {
public:
    // The plugin is loaded once, here, because run() invokes the filter by name; code that borrows
    // core() finds it loaded as well.
    explicit DirectFilter(host::CoreOptions options = {}) : core_(std::move(options)) {
        core_.loadPlugin(LISSELMARK_PLUGIN_PATH);
    }

    host::Core& core() { return core_; }

    // Turns packed pictures into host frames. In a stream the rows of a plane follow each other
    // without gaps, while host rows lie stride(p) bytes apart, so each row is copied on its own: a
    // 16-sample row of 12-bit video is 32 bytes, whatever the stride.
    host::Clip clipOf(const Stream& stream) {
        const auto& cs = stream.header.colourSpace;
        const host::Format& format =
            core_.format(cs.isMono() ? host::ColorFamily::Gray : host::ColorFamily::YUV, host::SampleType::Integer,
                         cs.bitsPerSample, cs.subSamplingW, cs.subSamplingH);
        std::vector<host::Frame> frames;
        for (const y4m::Frame& picture : stream.frames) {
            host::Frame frame = core_.newFrame(format, stream.header.width, stream.header.height);
            for (int p = 0; p < stream.header.numPlanes(); ++p) {
                const std::size_t row = static_cast<std::size_t>(stream.header.planeWidth(p)) *
                                        static_cast<std::size_t>(stream.header.bytesPerSample());
                for (int y = 0; y < stream.header.planeHeight(p); ++y) {
                    std::memcpy(frame.writePtr(p) + static_cast<std::ptrdiff_t>(y) * frame.stride(p),
                                picture.data.data() + stream.header.planeOffset(p) + y * row, row);
                }
            }
            frames.push_back(std::move(frame));
        }
        return core_.clipFromFrames(std::move(frames));
    }

    // Filters `stream` with `args` (clip and ppclip are added); returns the
    // output frames packed as the file lays them out, or the filter's error.
    std::vector<y4m::Frame> run(const Stream& stream, host::Map args, const Stream* ppclip = nullptr) {
        args.setClip("clip", clipOf(stream));
        if (ppclip) args.setClip("ppclip", clipOf(*ppclip));
        host::Map result = core_.invoke("lisselmark", "Lisselmark", args);
        // The filter reports errors in the result map; throwing here keeps a caller from comparing
        // frames that were never made.
        if (result.hasError()) throw std::runtime_error(*result.error());
        const host::Clip filtered = result.getClip("clip");
        std::vector<y4m::Frame> out;
        for (int n = 0; n < filtered.numFrames(); ++n) {
            const host::Frame frame = filtered.getFrame(n);
            y4m::Frame picture;
            for (int p = 0; p < stream.header.numPlanes(); ++p) {
                const std::size_t row = static_cast<std::size_t>(stream.header.planeWidth(p)) *
                                        static_cast<std::size_t>(stream.header.bytesPerSample());
                for (int y = 0; y < stream.header.planeHeight(p); ++y) {
                    const std::uint8_t* line = frame.readPtr(p) + static_cast<std::ptrdiff_t>(y) * frame.stride(p);
                    // Appending only the row's samples drops the stride's padding, and with the
                    // planes in order this rebuilds the stream's layout, so `data` can be compared
                    // directly with a parsed frame's.
                    picture.data.insert(picture.data.end(), line, line + row);
                }
            }
            out.push_back(std::move(picture));
        }
        return out;
    }

private:
    host::Core core_;
};

// The bytes of plane p of a frame.
inline std::vector<std::uint8_t> planeBytes(const y4m::StreamHeader& header, const y4m::Frame& frame, int p) {
    // `header` must be the one the frame was read with, since the plane's offset and size come
    // from it alone. The bytes returned are a copy.
    const auto begin = frame.data.begin() + static_cast<std::ptrdiff_t>(header.planeOffset(p));
    return {begin, begin + static_cast<std::ptrdiff_t>(header.planeBytes(p))};
}

}  // namespace lisselmark::cli::test
