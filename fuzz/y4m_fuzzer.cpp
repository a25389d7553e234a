// The command-line tool's .y4m reader on random and mutated streams: it must
// end with a Y4mError carrying a message, or deliver frames that agree with
// the header, with its own frame count, with what the writer makes of them
// when read back, and with the host frames the tool builds from them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_host.h"
#include "host_frames.h"
#include "y4m/reader.h"
#include "y4m/writer.h"
#include "y4m/y4m_error.h"

namespace lisselmark::fuzz {
namespace {

// Frames kept for the round trip and the host; the rest are only checked.
constexpr std::size_t kKeptBytes = 1 << 20;

// Checks one frame against the header alone, without reference to other frames; number counts from
// 0 and only labels the findings.
void checkFrame(const y4m::StreamHeader& header, const y4m::Frame& frame, long long number) {
    const std::string where = "frame " + std::to_string(number);
    if (frame.data.size() != header.frameBytes()) finding(where + " has the wrong size");
    if (!frame.params.empty() && frame.params[0] != ' ') finding(where + "'s parameters lack their space");
    const int bits = header.colourSpace.bitsPerSample;
    // Every 8-bit or 16-bit pattern is a legal sample at these depths. Other depths leave unused
    // high bits in a two-byte sample, which the loop below checks.
    if (bits == 8 || bits == 16) return;
    // Testing i + 1 keeps the two-byte copy inside the buffer even when its size is odd.
    for (std::size_t i = 0; i + 1 < frame.data.size(); i += 2) {
        std::uint16_t v;
        std::memcpy(&v, frame.data.data() + i, 2);
        if (v > header.colourSpace.maxSample()) finding(where + " holds a sample above the bit depth");
    }
}

// Writes the frames to memory, reads them back and compares header fields, data and parameters. No
// Y4mError is caught here or by the caller, so a stream the reader refuses after writing ends the
// run as a crash. An empty list still tests the header.
void checkRoundTrip(const y4m::StreamHeader& header, const std::vector<y4m::Frame>& frames) {
    std::ostringstream written;
    {
        // The inner scope destroys the writer before the text is taken, so whatever it does on
        // destruction is part of the result.
        y4m::Writer writer(written, header);
        for (const y4m::Frame& f : frames) writer.writeFrame(f);
    }
    std::istringstream again(written.str());
    y4m::Reader reader(again);
    if (reader.header().fields != header.fields) finding("the header does not survive writing");
    y4m::Frame f;
    // A failed read is tested first, so stale contents of f are never compared.
    for (const y4m::Frame& expected : frames)
        if (!reader.readFrame(f) || f.data != expected.data || f.params != expected.params)
            finding("a frame does not survive writing");
    if (reader.readFrame(f)) finding("writing added a frame");
}

// The tool's host frames hold the picture; planes the host rounds down keep
// what fits.
void checkHostFrames(const y4m::StreamHeader& header, const std::vector<y4m::Frame>& frames) {
    const y4m::ColourSpace& cs = header.colourSpace;
    // Only sizes that divide evenly go on: with subSamplingW 1, a width of 5 leaves a remainder of
    // 1 and the check is skipped.
    if (header.width % (1 << cs.subSamplingW) != 0 || header.height % (1 << cs.subSamplingH) != 0) return;
    // Built on the first call that gets here and reused by later inputs, so anything left alive
    // would carry over into them.
    static lh::Core core;
    {
        const lh::Format& format = cli::hostFormat(core, cs);
        std::vector<lh::Frame> hostFrames;
        for (const y4m::Frame& f : frames) hostFrames.push_back(cli::toHostFrame(core, format, header, f));
        // Needs at least one frame, which runOne ensures by not calling with an empty list.
        const lh::Clip clip = core.clipFromFrames(hostFrames);
        for (std::size_t n = 0; n < frames.size(); ++n) {
            const lh::Frame h = clip.getFrame(static_cast<int>(n));
            const std::size_t bps = static_cast<std::size_t>(header.bytesPerSample());
            for (int p = 0; p < header.numPlanes(); ++p) {
                const std::uint8_t* plane = frames[n].data.data() + header.planeOffset(p);
                const std::size_t rowBytes = static_cast<std::size_t>(header.planeWidth(p)) * bps;
                // Source rows are packed while host rows are padded, so each side steps by its own
                // distance. With 6 two-byte samples, row 2 starts at byte 24 of the source plane
                // but at twice the stride, at least 128, in the host frame.
                for (int y = 0; y < h.height(p); ++y)
                    if (std::memcmp(h.readPtr(p) + static_cast<std::ptrdiff_t>(y) * h.stride(p), plane + y * rowBytes,
                                    static_cast<std::size_t>(h.width(p)) * bps) != 0)
                        finding("host frame " + std::to_string(n) + " differs in plane " + std::to_string(p));
            }
        }
    }
    // Counted after the block above has released its frames and clip; inside it they would still
    // show as live.
    checkNothingLive(core);
}

void runOne(const std::string& bytes) {
    std::istringstream in(bytes);
    // Optional because construction may throw, yet the reader must outlive the try block.
    std::optional<y4m::Reader> reader;
    try {
        reader.emplace(in);
    } catch (const y4m::Y4mError& e) {
        if (!*e.what()) finding("a header error without a message");
        return;
    }
    const y4m::StreamHeader& header = reader->header();
    if (header.width < 1 || header.height < 1 || header.width > y4m::kMaxDimension ||
        header.height > y4m::kMaxDimension || static_cast<long long>(header.width) * header.height > y4m::kMaxPixels)
        finding("a header with an impossible size was accepted");

    // Must come before the first readFrame, since the count covers only the frames that remain.
    const std::optional<y4m::Reader::FrameCount> count = reader->countRemainingFrames();
    if (!count) finding("a string stream could not be counted");

    std::vector<y4m::Frame> kept;
    std::size_t keptBytes = 0;
    long long read = 0;
    bool cleanEnd = false;
    y4m::Frame frame;
    try {
        while (reader->readFrame(frame)) {
            checkFrame(header, frame, read);
            ++read;
            // All frames are checked, but only those within the budget are kept. At 400000 bytes
            // each, two are kept, as a third would pass 1048576.
            if (keptBytes + frame.data.size() <= kKeptBytes) {
                keptBytes += frame.data.size();
                kept.push_back(frame);
            }
        }
        cleanEnd = true;
    } catch (const y4m::Y4mError& e) {
        if (!*e.what()) finding("a frame error without a message");
    }
    if (read > count->wholeFrames) finding("more frames read than counted");
    // A stream that breaks off may deliver fewer frames than counted; one that ends normally must
    // match exactly.
    if (cleanEnd && (read != count->wholeFrames || !count->cleanEnd))
        finding("a clean read of " + std::to_string(read) + " frames, but the count says " +
                std::to_string(count->wholeFrames) + (count->cleanEnd ? " with a clean end" : " and a broken end"));
    checkRoundTrip(header, kept);
    if (!kept.empty()) checkHostFrames(header, kept);
}

}  // namespace
}  // namespace lisselmark::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Passing the size keeps zero bytes inside the input, where a plain C string would stop at the
    // first.
    lisselmark::fuzz::runOne(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
