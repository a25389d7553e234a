/*
 * Checks that frames pushed to a BackgroundWriter come out whole and in push order, and that a
 * failed write is reported as an OutputError. Frames go through a y4m::Writer into an output that
 * can be read back: a string stream, or a FillingBuffer that runs out of room at a chosen byte.
 * Each picture is filled with one letter, so the expected bytes can be spelt out as text.
 */
#include "background_writer.h"
#include "tool_errors.h"
#include "y4m/stream_header.h"
#include "y4m/writer.h"

#include <gtest/gtest.h>

#include <cstring>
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
        // A short count is how a stream buffer reports a partial write; ostream::write then sets
        // badbit. The subtraction cannot wrap, because taken_ never grows beyond room_.
        const std::size_t accepted = std::min(room_ - taken_.size(), static_cast<std::size_t>(count));
        taken_.append(bytes, accepted);
        return static_cast<std::streamsize>(accepted);
    }
    // No put area is ever set, so single characters written to the stream arrive here one by one.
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

// A 4 x 2 host frame of samples `fill`.
host::Frame frameOf(host::Core& core, char fill) {
    host::Frame frame = core.newFrame(core.format(host::ColorFamily::Gray, host::SampleType::Integer, 8), 4, 2);
    for (int y = 0; y < 2; ++y) std::memset(frame.writePtr(0) + y * frame.stride(0), fill, 4);
    return frame;
}

TEST(BackgroundWriter, WritesInOrderAndEverythingQueuedBeforeItEnds) {
    host::Core core;
    std::ostringstream out;
    y4m::Writer writer(out, kHeader);
    const std::string header = out.str();
    {
        BackgroundWriter background(writer, 2);
        for (char fill : {'a', 'b', 'c', 'd', 'e'}) background.push(fill == 'c' ? " Ixyz" : "", frameOf(core, fill));
        // Left without finish(): the frames queued are still written.
    }
    EXPECT_EQ(out.str(), header + "FRAME\naaaaaaaaFRAME\nbbbbbbbbFRAME Ixyz\nccccccccFRAME\nddddddddFRAME\neeeeeeee");
}

TEST(BackgroundWriter, AFailedWriteIsAnOutputErrorAndStopsTheWriting) {
    const std::string header = "YUV4MPEG2 W4 H2 Cmono\n";
    // 22 header bytes, 14 for a frame ("FRAME\n" and 8 samples) and 3 more make 39, so the second
    // frame fails partway through.
    FillingBuffer full(header.size() + 14 + 3);  // the header, one frame and a little
    std::ostream out(&full);
    host::Core core;
    y4m::Writer writer(out, kHeader);
    BackgroundWriter background(writer, 1);
    background.push("", frameOf(core, 'a'));
    background.push("", frameOf(core, 'b'));
    EXPECT_THROW(
        {
            try {
                background.finish();
            } catch (const OutputError& e) {
                EXPECT_STREQ(e.what(), "cannot write frame 1 to the output");
                throw;
            }
        },
        OutputError);
    // The failure outlasts its report by finish(): later pushes are refused as well.
    EXPECT_THROW(background.push("", frameOf(core, 'c')), OutputError);
    EXPECT_EQ(full.taken().substr(0, header.size() + 14), header + "FRAME\naaaaaaaa");
}

}  // namespace
}  // namespace lisselmark::cli
