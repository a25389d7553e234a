/*
 * Checks a writer that takes formatted frames through a queue, once over a string stream and once
 * over a buffer that runs out of room. The calling code formats each frame and pushes the finished
 * bytes, so the expected output is the stream header followed by a FRAME line and eight samples
 * per frame. In the failing case the error comes out of finish() first, and later calls to
 * buffer() and push() must throw as well.
 */
#include "background_writer.h"
#include "tool_errors.h"
#include "y4m/stream_header.h"
#include "y4m/writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

namespace lisselmark::cli {
namespace {

// Takes the first `room` bytes, then refuses, as a full disk does.
class FillingBuffer : public std::streambuf {
public:
    explicit FillingBuffer(std::size_t room) : room_(room) {}
    const std::string& taken() const { return taken_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        // A count below the requested one makes the stream's write fail. taken_ never grows past
        // room_, so the subtraction cannot wrap.
        const std::size_t accepted = std::min(room_ - taken_.size(), static_cast<std::size_t>(count));
        taken_.append(bytes, accepted);
        return static_cast<std::streamsize>(accepted);
    }
    // No put area is set, so single characters put into the stream arrive here one by one.
    int_type overflow(int_type c) override {
        if (taken_.size() == room_) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) taken_ += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }

private:
    std::size_t room_;
    std::string taken_;
};

const y4m::StreamHeader kHeader = y4m::parseStreamHeader("YUV4MPEG2 W4 H2 Cmono");

// A frame of eight samples `fill`, formatted into `bytes`.
std::vector<std::uint8_t> frameBytes(const y4m::Writer& writer, char fill, std::vector<std::uint8_t> bytes = {}) {
    const std::vector<std::uint8_t> samples(8, static_cast<std::uint8_t>(fill));
    const y4m::PlaneRows planes[1] = {{samples.data(), 4}};
    writer.formatFrame("", planes, bytes);
    return bytes;
}

TEST(BackgroundWriter, WritesInOrderAndEverythingQueuedBeforeItEnds) {
    std::ostringstream out;
    y4m::Writer writer(out, kHeader);
    // The stream header is in the output as soon as the writer is built, before a frame is queued.
    const std::string header = out.str();
    {
        BackgroundWriter background(writer, 2);
        for (char fill : {'a', 'b', 'c', 'd', 'e'}) {
            background.push(frameBytes(writer, fill, background.buffer()));
        }
        // Left without finish(): the frames queued are still written.
    }
    EXPECT_EQ(out.str(), header + "FRAME\naaaaaaaaFRAME\nbbbbbbbbFRAME\nccccccccFRAME\nddddddddFRAME\neeeeeeee");
}

TEST(BackgroundWriter, AFailedWriteIsAnOutputErrorAndStopsTheWriting) {
    const std::string header = "YUV4MPEG2 W4 H2 Cmono\n";
    // A frame takes 14 bytes, six for the FRAME line and eight samples, so frame 1 runs out of
    // room after three.
    FillingBuffer full(header.size() + 14 + 3);  // the header, one frame and a little
    std::ostream out(&full);
    y4m::Writer writer(out, kHeader);
    BackgroundWriter background(writer, 1);
    background.push(frameBytes(writer, 'a'));
    background.push(frameBytes(writer, 'b'));
    EXPECT_THROW(
        {
            try {
                background.finish();
            } catch (const OutputError& e) {
                // Frames count from 0, so the failing 'b' is frame 1. Rethrowing lets EXPECT_THROW
                // check the type as well.
                EXPECT_STREQ(e.what(), "cannot write frame 1 to the output");
                throw;
            }
        },
        OutputError);
    EXPECT_THROW(background.buffer(), OutputError);
    EXPECT_THROW(background.push(frameBytes(writer, 'c')), OutputError);
    // Only the part up to the end of frame 0 is compared; what the cut frame left behind is not
    // fixed.
    EXPECT_EQ(full.taken().substr(0, header.size() + 14), header + "FRAME\naaaaaaaa");
}

}  // namespace
}  // namespace lisselmark::cli
