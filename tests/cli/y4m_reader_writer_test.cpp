/*
 * Tests reading and writing YUV4MPEG2 streams held in memory. Valid streams are built from pattern
 * pictures, read frame by frame and in part written back, where the copy must equal the input byte
 * for byte. Cut, malformed and failing streams must end in a Y4mError, and many tests compare its
 * text. Two helpers carry much of this: one copies a stream from reader to writer, the other reads
 * to the end and returns the error message.
 */
#include "y4m/reader.h"
#include "y4m/writer.h"
#include "y4m/y4m_error.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

namespace lisselmark::y4m {
namespace {

using test::makeStream;
using test::patternPicture;
using test::patternStream;

// Reads a whole stream and writes it back; the copy must equal the original.
std::string copyStream(const std::string& input) {
    std::istringstream in(input);
    Reader reader(in);
    std::ostringstream out;
    Writer writer(out, reader.header());
    Frame frame;
    while (reader.readFrame(frame)) writer.writeFrame(frame);
    return out.str();
}

// Reads a stream to its end and returns the message of the Y4mError it met, from the header or
// from a frame. Other exceptions are not caught here, so they fail the calling test.
std::string readError(const std::string& input) {
    try {
        std::istringstream in(input);
        Reader reader(in);
        Frame frame;
        while (reader.readFrame(frame)) {}
    } catch (const Y4mError& e) {
        return e.what();
    }
    return "(no error)";
}

// Covers mono and the three chroma layouts at several depths, headers with few or no optional
// fields, and extension fields that must survive a copy. The last entry has odd dimensions, which
// do not halve evenly for its chroma planes.
const char* const kEveryColourSpace[] = {
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 Cmono9",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 Cmono16 XCOLORRANGE=FULL",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG",
    "YUV4MPEG2 W8 H4 F30000:1001 It A10:11 C420paldv XYSCSS=420PALDV",
    "YUV4MPEG2 W8 H4 F25:1 Ib A0:0 C420mpeg2 XYSCSS=420MPEG2",
    "YUV4MPEG2 W8 H4 F25:1 C420",
    "YUV4MPEG2 W8 H4",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C420p10 XYSCSS=420P10 XCOLORRANGE=LIMITED",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C420p16 XYSCSS=420P16",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C422 XYSCSS=422",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C422p12 XYSCSS=422P12",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C444 XYSCSS=444",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C444p14 XYSCSS=444P14",
    "YUV4MPEG2 W8 H4 F25:1 Ip A1:1 C444p16 XYSCSS=444P16",
    "YUV4MPEG2 W7 H5 C420jpeg",
};

TEST(Y4mReaderWriter, EveryColourSpaceCopiesByteForByte) {
    for (const char* headerLine : kEveryColourSpace) {
        SCOPED_TRACE(headerLine);
        const std::string input = patternStream(headerLine, 3);
        EXPECT_EQ(copyStream(input), input);
    }
}

TEST(Y4mReaderWriter, FrameParametersPassThrough) {
    const StreamHeader header = parseStreamHeader("YUV4MPEG2 W4 H2 C444 Im");
    const std::string input = "YUV4MPEG2 W4 H2 C444 Im\nFRAME Itpp Xkey=1\n" + patternPicture(header, 0) + "FRAME\n" +
                              patternPicture(header, 1);
    std::istringstream in(input);
    Reader reader(in);
    Frame frame;
    ASSERT_TRUE(reader.readFrame(frame));
    // The parameters keep their leading space, so writing them straight after FRAME restores the
    // line exactly.
    EXPECT_EQ(frame.params, " Itpp Xkey=1");
    ASSERT_TRUE(reader.readFrame(frame));
    EXPECT_EQ(frame.params, "");
    // An end right after a whole frame is a normal end: false, not an exception.
    EXPECT_FALSE(reader.readFrame(frame));
    EXPECT_EQ(reader.framesRead(), 2);
    EXPECT_EQ(copyStream(input), input);
}

TEST(Y4mReaderWriter, SixteenBitSamplesAreLittleEndianInTheFile) {
    // The bytes include zeros, so the length 8 is given; without it the string would stop at the
    // first one.
    const std::string input =
        makeStream("YUV4MPEG2 W2 H2 Cmono16", {std::string("\x34\x12\x00\xff\x01\x00\xff\xff", 8)});
    std::istringstream in(input);
    Reader reader(in);
    Frame frame;
    ASSERT_TRUE(reader.readFrame(frame));
    std::uint16_t samples[4];
    ASSERT_EQ(frame.data.size(), sizeof samples);
    // Copied as whole integers, so the values are read in the machine's own byte order. The file
    // bytes 34 12 must come out as 0x1234 whatever that order is.
    std::memcpy(samples, frame.data.data(), sizeof samples);
    EXPECT_EQ(samples[0], 0x1234);
    EXPECT_EQ(samples[1], 0xff00);
    EXPECT_EQ(samples[2], 1);
    EXPECT_EQ(samples[3], 0xffff);
}

TEST(Y4mReaderWriter, WritesStridedPlanes) {
    const StreamHeader header = parseStreamHeader("YUV4MPEG2 W2 H2 C420p10");
    // Rows of two samples at a stride of eight bytes; the padding is not written.
    const std::uint16_t luma[8] = {1, 2, 0xdead, 0xdead, 3, 1023, 0xdead, 0xdead};
    const std::uint16_t u = 5, v = 6;
    // Strides count bytes, not samples: four 16-bit luma values make a stride of 8. At 2 x 2
    // pixels in 4:2:0, each chroma plane is a single sample of 2 bytes.
    const PlaneRows planes[3] = {{reinterpret_cast<const std::uint8_t*>(luma), 8},
                                 {reinterpret_cast<const std::uint8_t*>(&u), 2},
                                 {reinterpret_cast<const std::uint8_t*>(&v), 2}};
    std::ostringstream out;
    Writer writer(out, header);
    writer.writeFrame(" Ip", planes);
    // The length is given because the text contains zero bytes: 24 for the header line, 9 for the
    // frame line and 12 for six samples. 1023 is written low byte first, as ff 03.
    EXPECT_EQ(out.str(), std::string("YUV4MPEG2 W2 H2 C420p10\nFRAME Ip\n\x01\0\x02\0\x03\0\xff\x03\x05\0\x06\0", 45));
    EXPECT_EQ(writer.framesWritten(), 1);
}

TEST(Y4mReaderWriter, CountsRemainingFramesWithoutMovingOn) {
    const std::string whole = patternStream("YUV4MPEG2 W4 H2 C420", 4);
    std::istringstream in(whole);
    Reader reader(in);
    Frame frame;
    ASSERT_TRUE(reader.readFrame(frame));
    // One of four frames has been read, so three remain.
    auto count = reader.countRemainingFrames();
    ASSERT_TRUE(count);
    EXPECT_EQ(count->wholeFrames, 3);
    EXPECT_TRUE(count->cleanEnd);
    ASSERT_TRUE(reader.readFrame(frame));
    // The next read must deliver the second picture, which shows that counting put the stream back
    // where it was.
    const std::string second = patternPicture(reader.header(), 1);
    EXPECT_EQ(frame.data, std::vector<std::uint8_t>(second.begin(), second.end()));
    EXPECT_EQ(reader.framesRead(), 2);

    // A stream cut inside its last frame, or with junk after it, counts only
    // the whole frames and says the end is broken.
    for (const std::string& broken : {whole.substr(0, whole.size() - 1), whole + "FRAME\nxy", whole + "junk"}) {
        std::istringstream in(broken);
        Reader brokenReader(in);
        count = brokenReader.countRemainingFrames();
        ASSERT_TRUE(count);
        // Counting starts before the first frame here. The shortened stream has lost a byte of its
        // fourth frame and counts 3; the two lengthened ones still hold all 4.
        EXPECT_EQ(count->wholeFrames, broken.size() < whole.size() ? 3 : 4);
        EXPECT_FALSE(count->cleanEnd);
        // A broken end does not stop the whole frames before it from being read.
        EXPECT_TRUE(brokenReader.readFrame(frame));
    }
}

TEST(Y4mReaderWriter, ReportsBrokenStreamsNamingTheFrame) {
    const std::string head = "YUV4MPEG2 W4 H2 C420jpeg";
    const std::string good = patternStream(head, 2);
    // The stream is the header line and two equal frames: (61 - 24 - 1) / 2 = 18 bytes each.
    const std::size_t frameLength = (good.size() - head.size() - 1) / 2;  // "FRAME\n" and 12 bytes
    struct Case {
        std::string input;
        const char* expected;
    };
    // Frames are numbered from zero, so damage to the second one is reported as frame 1. Taking
    // off a frame and adding 3 bytes leaves "FRA", a cut marker; adding 6 leaves the whole line
    // "FRAME" and none of the picture. Filling a line with kMaxLineLength characters after its
    // prefix takes it past the limit.
    const Case cases[] = {
        {"", "the input is empty"},
        {"YUV4MPEG2 W4 H2", "truncated header"},
        {"YUV4MP", "truncated header"},
        {"RIFF....WAVEfmt ", "not a YUV4MPEG2 stream"},
        {std::string("YUV4MPEG2 ") + std::string(kMaxLineLength, 'X'), "header too long"},
        {good.substr(0, good.size() - 1), "frame 1: truncated frame: 11 of 12 bytes"},
        {good.substr(0, good.size() - frameLength + 3), "frame 1: truncated frame header"},
        {good.substr(0, good.size() - frameLength + 6), "frame 1: truncated frame: 0 of 12 bytes"},
        {good + "FRAMES\n", "frame 2: expected the marker 'FRAME', found 'FRAMES'"},
        {good + "\n", "frame 2: expected the marker 'FRAME'"},
        {good + "JUNK", "frame 2: expected the marker 'FRAME', found 'JUNK'"},
        {good + "FRAME " + std::string(kMaxLineLength, 'x'), "frame 2: frame header too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string message = readError(c.input);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

// Serves the first bytes of a stream, then fails as a file buffer does when
// the system refuses a read: by throwing.
class FailingBuffer : public std::streambuf {
public:
    explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        // The read area is the string itself, with nothing left to load. The buffer owns the
        // string so that these pointers stay valid while the stream is read.
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

protected:
    // Called only once the served bytes are used up. An istream read catches the exception and
    // sets badbit, so the reader has to tell that state from an ordinary end of input.
    int_type underflow() override { throw std::ios_base::failure("read refused"); }

private:
    std::string bytes_;
};

TEST(Y4mReaderWriter, AFailedReadIsAReadErrorNotAnEndOrATruncation) {
    const std::string head = "YUV4MPEG2 W4 H2 C420jpeg";
    const std::string good = patternStream(head, 2);
    // The offset of the second frame: 24 characters of header, its line end and one frame of 18
    // bytes make 43.
    const std::size_t secondFrame = head.size() + 1 + (good.size() - head.size() - 1) / 2;
    struct Case {
        std::size_t served;
        const char* expected;
    };
    // Reading fails before the header, inside it, exactly between two frames, inside the second
    // marker and inside its picture. The third is the subtle one: at that point an ordinary end of
    // input would be a valid end of the stream.
    const Case cases[] = {
        {0, "read error in the header"},
        {head.size() - 2, "read error in the header"},
        {secondFrame, "frame 1: read error"},
        {secondFrame + 3, "frame 1: read error"},
        {good.size() - 5, "frame 1: read error in the picture data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.served);
        FailingBuffer buffer(good.substr(0, c.served));
        std::istream in(&buffer);
        std::string message = "(no error)";
        try {
            Reader reader(in);
            Frame frame;
            while (reader.readFrame(frame)) {}
        } catch (const Y4mError& e) {
            message = e.what();
        }
        // The whole message is compared, so an added mention of truncation would fail.
        EXPECT_EQ(message, c.expected);
    }
}

TEST(Y4mReaderWriter, RejectsSamplesAboveTheBitDepth) {
    // 10-bit samples reach 1023; 1024 in plane 1 (x=1, y=0) of the second frame is out.
    const StreamHeader header = parseStreamHeader("YUV4MPEG2 W4 H2 C420p10");
    std::string bad = patternPicture(header, 1);
    // planeOffset counts bytes and a sample takes two, so adding 2 moves from x=0 to x=1 in the
    // first row.
    const std::size_t at = header.planeOffset(1) + 2;
    // Low byte first, 00 04 is 0x0400, or 1024, one above the maximum.
    bad[at] = 0x00;
    bad[at + 1] = 0x04;
    const std::string message = readError(makeStream("YUV4MPEG2 W4 H2 C420p10", {patternPicture(header, 0), bad}));
    EXPECT_NE(message.find("frame 1: plane 1 holds the value 1024 at x=1, y=0, above the 10-bit maximum 1023"),
              std::string::npos)
        << message;
}

TEST(Y4mReaderWriter, HugeHeaderOnShortInputAllocatesLittle) {
    // The header promises 16384 x 16384 x 3 x 2 bytes a frame; only a few arrive.
    std::istringstream in("YUV4MPEG2 W16384 H16384 C444p16\nFRAME\nabc");
    // A frame of this size would take about 1.5 GiB. The reader must not reserve that on the word
    // of the header alone, before the data has arrived.
    Reader reader(in);
    Frame frame;
    EXPECT_THROW(reader.readFrame(frame), Y4mError);
    // Capacity is checked and not size, since it also shows memory that was reserved but never
    // filled. The limit is 4 MiB.
    EXPECT_LE(frame.data.capacity(), std::size_t{4} << 20);
}

TEST(Y4mReaderWriter, ReportsAFailingOutput) {
    const StreamHeader header = parseStreamHeader("YUV4MPEG2 W4 H2 Cmono");
    std::ostringstream out;
    Writer writer(out, header);
    // Set after the writer was constructed, so the failure falls on writeFrame.
    out.setstate(std::ios::badbit);
    // Eight bytes are exactly one 4 x 2 mono picture.
    Frame frame{"", std::vector<std::uint8_t>(8)};
    EXPECT_THROW(writer.writeFrame(frame), Y4mError);
    Frame wrongSize{"", std::vector<std::uint8_t>(7)};
    EXPECT_THROW(writer.writeFrame(wrongSize), Y4mError);
}

TEST(Y4mReaderWriter, SurvivesDamagedStreams) {
    // Cut and corrupted copies of a valid stream either read or fail with
    // Y4mError: never a crash, a hang or another exception.
    const std::string good = patternStream("YUV4MPEG2 W6 H4 F25:1 C420p12 XYSCSS=420P12", 3);
    // The fixed seed gives the same inputs on each run, so a failing trial can be repeated.
    std::mt19937 random(12345);
    for (int trial = 0; trial < 3000; ++trial) {
        // The remainder runs from 0 to the full length, so both the empty stream and the uncut one
        // can occur.
        std::string input = good.substr(0, random() % (good.size() + 1));
        const int flips = static_cast<int>(random() % 4);
        // Between none and three bytes are overwritten. An empty input is left alone, as the index
        // below would divide by its size, zero.
        for (int i = 0; i < flips && !input.empty(); ++i) {
            input[random() % input.size()] = static_cast<char>(random() % 256);
        }
        // The message does not matter here. readError absorbs a Y4mError and lets other exceptions
        // through to fail the test.
        readError(input);
    }
}

}  // namespace
}  // namespace lisselmark::y4m
