// The built lisselmark executable on small clips made here, checked against
// the filter run directly through the built-in host.
#include "direct_filter.h"
#include "tool_runner.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

namespace lisselmark::cli::test {
namespace {

using y4m::test::makeStream;
using y4m::test::patternPicture;
using y4m::test::patternStream;

// Headers the tool must accept and repeat field for field, from one plane to three and from 8 to
// 16 bits. Two of them leave out the rate and interlacing, and one of those the colour space too,
// so defaults the reader fills in must not turn up in the output header. At 16 x 12 the 4:2:0
// chroma planes are 8 x 6, still larger than the default diameter of 5.
const char* const kEveryColourSpace[] = {
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 Cmono XCOLORRANGE=FULL",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 Cmono10",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 Cmono16",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG",
    "YUV4MPEG2 W16 H12 F25:1 It A1:1 C420paldv XYSCSS=420PALDV",
    "YUV4MPEG2 W16 H12 F25:1 Ib A1:1 C420mpeg2 XYSCSS=420MPEG2",
    "YUV4MPEG2 W16 H12 C420",
    "YUV4MPEG2 W16 H12",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C420p10 XYSCSS=420P10 XCOLORRANGE=LIMITED",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C420p16 XYSCSS=420P16",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C422 XYSCSS=422",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C422p12 XYSCSS=422P12",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C444 XYSCSS=444",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C444p9 XYSCSS=444P9",
    "YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C444p16 XYSCSS=444P16",
};

// Gives each test its own scratch folder and a direct run of the filter to compare with. The usual
// path is to build a stream, run the tool on it, parse what it wrote and compare the frame data
// with direct.run on the same parsed input. The framework makes a new fixture object for each
// test, but runs within one test share the folder and its in.y4m and out.y4m.
class ToolTest : public ::testing::Test {
protected:
    // Runs the tool on `input` written to a file, with OUTPUT as out.y4m.
    ToolResult runOnFile(const std::string& input, std::vector<std::string> args) {
        writeFile(dir.file("in.y4m"), input);
        // The operands go last, input before output, so args must hold complete options: a
        // trailing option without its value would swallow the input path.
        args.push_back(dir.file("in.y4m"));
        args.push_back(dir.file("out.y4m"));
        return runTool(dir, args);
    }
    std::string output() const { return readFile(dir.file("out.y4m")); }
    // Sees a file left by an earlier run in the same test too, so tests that expect no output
    // remove out.y4m before each run.
    bool outputExists() const { return fs::exists(dir.file("out.y4m")); }

    TempDir dir;
    DirectFilter direct;
};

TEST_F(ToolTest, EveryColourSpaceGoesThroughTheTool) {
    for (const char* headerLine : kEveryColourSpace) {
        SCOPED_TRACE(headerLine);
        const std::string input = patternStream(headerLine, 3);
        const Stream source = parse(input);

        const ToolResult all = runOnFile(input, {});
        ASSERT_EQ(all.status, 0) << all.err;
        // Standard error is captured in these runs, so no progress line appears unless it is asked
        // for.
        EXPECT_EQ(all.err, "");
        const Stream filtered = parse(output());
        EXPECT_EQ(filtered.header.fields, source.header.fields);
        ASSERT_EQ(filtered.frames.size(), 3u);
        // An empty map leaves the filter to its defaults, as the run without options does.
        const std::vector<y4m::Frame> expected = direct.run(source, host::Map());
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(filtered.frames[n].data, expected[n].data) << "frame " << n;
            // Guards against agreement by doing nothing: if both the tool and the direct run
            // returned the source, the comparison above would still hold.
            EXPECT_NE(filtered.frames[n].data, source.frames[n].data) << "frame " << n << " left unfiltered";
        }

        // Planes left out come back as they were.
        const int lastPlane = source.header.numPlanes() - 1;
        // The last plane is 2 for the colour clips, leaving planes 0 and 1 untouched. For the grey
        // ones it is 0, so nothing is left out and the loop over untouched planes below does not
        // run.
        const ToolResult some = runOnFile(input, {"--planes", std::to_string(lastPlane)});
        ASSERT_EQ(some.status, 0) << some.err;
        const Stream partly = parse(output());
        const std::vector<y4m::Frame> expectedPartly = direct.run(source, host::Map().setInts("planes", {lastPlane}));
        ASSERT_EQ(partly.frames.size(), 3u);
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(partly.frames[n].data, expectedPartly[n].data) << "frame " << n;
            for (int p = 0; p < lastPlane; ++p) {
                EXPECT_EQ(planeBytes(partly.header, partly.frames[n], p),
                          planeBytes(source.header, source.frames[n], p))
                    << "frame " << n << " plane " << p;
            }
        }
    }
}

TEST_F(ToolTest, OptionsReachTheFilterUnderTheirNames) {
    struct Case {
        // The command line and the argument map that must give the same pictures. A value lost or
        // sent under another name shows up as a difference in the frames.
        std::vector<std::string> args;
        host::Map expected;
    };
    // Short lists go into the map just as they were typed: two diameters stay two, and filling in
    // the remaining planes is left to the filter. The planes "2,0" keep their order. Whole numbers
    // are set as integers and sdev, idev and cs as floats, as the filter's arguments are typed.
    const Case cases[] = {
        {{"--diameter", "7,3", "--sdev", "2", "--idev", "12,3", "--cs", "0.5,2"},
         host::Map()
             .setInts("diameter", {7, 3})
             .setFloats("sdev", {2})
             .setFloats("idev", {12, 3})
             .setFloats("cs", {0.5, 2})},
        {{"--d2", "1", "--kerns", "4", "--kerni", "7", "--planes", "2,0"},
         host::Map().setInt("d2", 1).setInt("kerns", 4).setInt("kerni", 7).setInts("planes", {2, 0})},
        {{"--restype", "0", "--diameter=3"}, host::Map().setInt("restype", 0).setInts("diameter", {3})},
        {{"--restype", "1"}, host::Map().setInt("restype", 1)},
        {{"--restype", "2", "--d2", "1"}, host::Map().setInt("restype", 2).setInt("d2", 1)},
        {{"--restype", "3"}, host::Map().setInt("restype", 3)},
    };
    const std::string input = patternStream("YUV4MPEG2 W16 H12 C420jpeg", 2);
    const Stream source = parse(input);
    for (const Case& c : cases) {
        // Labels the case with the value of its first option, so every case needs at least two
        // arguments, or one "--name=value" plus another.
        SCOPED_TRACE(c.args[1]);
        const ToolResult result = runOnFile(input, c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        const Stream filtered = parse(output());
        const std::vector<y4m::Frame> expected = direct.run(source, c.expected);
        // Must stop the test on a mismatch, because the loop below indexes both lists up to the
        // expected size.
        ASSERT_EQ(filtered.frames.size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(filtered.frames[n].data, expected[n].data);
    }
}

TEST_F(ToolTest, PpclipServesAsTheCentres) {
    const std::string headerLine = "YUV4MPEG2 W16 H12 C420p10";
    const std::string input = patternStream(headerLine, 3);
    const y4m::StreamHeader header = y4m::parseStreamHeader(headerLine);
    const std::string pre =
        makeStream(headerLine, {patternPicture(header, 7), patternPicture(header, 8), patternPicture(header, 9)});
    writeFile(dir.file("pre.y4m"), pre);
    const Stream source = parse(input);
    const Stream preStream = parse(pre);
    // The third argument is the pre-processed clip, passed by address. The run after it leaves the
    // clip out and serves as the contrast.
    const std::vector<y4m::Frame> expected = direct.run(source, host::Map(), &preStream);
    const std::vector<y4m::Frame> withoutPre = direct.run(source, host::Map());

    // Both ways of input are needed: a file's length can be found before filtering, while a pipe's
    // is known only at its end, so the two clips are matched up differently.
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "input piped" : "input from a file");
        const ToolResult result =
            piped ? runTool(dir, {"--ppclip", dir.file("pre.y4m"), "-", dir.file("out.y4m")}, &input)
                  : runOnFile(input, {"--ppclip", dir.file("pre.y4m")});
        ASSERT_EQ(result.status, 0) << result.err;
        const Stream filtered = parse(output());
        ASSERT_EQ(filtered.frames.size(), 3u);
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(filtered.frames[n].data, expected[n].data);
            // Shows that the second clip was used at all; a tool that dropped --ppclip would match
            // withoutPre instead.
            EXPECT_NE(filtered.frames[n].data, withoutPre[n].data);
        }
    }
}

TEST_F(ToolTest, FilterErrorsAreTheFiltersOwnWithStatusOne) {
    const std::string headerLine = "YUV4MPEG2 W16 H12 C420jpeg";
    const std::string input = patternStream(headerLine, 3);
    // Each of these differs from the input in one respect: depth, height, or a frame count of 2 or
    // 4 against 3. That way each reaches its own message.
    writeFile(dir.file("pre10.y4m"), patternStream("YUV4MPEG2 W16 H12 C420p10", 3));
    writeFile(dir.file("pre-small.y4m"), patternStream("YUV4MPEG2 W16 H10 C420jpeg", 3));
    writeFile(dir.file("pre-short.y4m"), patternStream(headerLine, 2));
    writeFile(dir.file("pre-long.y4m"), patternStream(headerLine, 4));
    struct Case {
        std::vector<std::string> args;
        std::string message;
        // With the input piped, a ppclip of another length shows only where
        // the shorter stream ends: the frames both hold are written.
        int framesWrittenPiped = -1;  // -1: no output
    };
    // 4294967298 would become the valid kernel 2 if it were cut to 32 bits, so its refusal shows
    // the full value reached the range check. Diameter 9 fits the 16 x 12 luma plane but not the 8
    // x 6 chroma, hence the index 1 in the message. With the input piped, the frames written are
    // the shorter of the two lengths: min(3, 2) = 2 and min(3, 4) = 3.
    const Case cases[] = {
        {{"--diameter", "4"}, "Lisselmark: diameter must be an odd number greater than 1."},
        {{"--diameter", "5,5,2"}, "Lisselmark: diameter must be an odd number greater than 1."},
        {{"--sdev", "-1"}, "Lisselmark: sdev must be at least 0."},
        {{"--kerns", "4294967298"}, "Lisselmark: kerns must be between 0 and 9 (inclusive)."},
        {{"--kerni", "-1"}, "Lisselmark: kerni must be between 0 and 9 (inclusive)."},
        {{"--restype", "4"}, "Lisselmark: restype must be between 0 and 3 (inclusive)."},
        {{"--diameter", "9"}, "Lisselmark: diameter[1] must be less than the dimensions of plane 1."},
        {{"--planes", "0,0"}, "Lisselmark: plane specified twice"},
        {{"--planes", "3"}, "Lisselmark: plane index out of range"},
        {{"--ppclip", dir.file("pre10.y4m")}, "Lisselmark: clip and ppclip must have the same format."},
        {{"--ppclip", dir.file("pre-small.y4m")}, "Lisselmark: clip and ppclip must have the same dimensions."},
        {{"--ppclip", dir.file("pre-short.y4m")}, "Lisselmark: clip and ppclip must have the same number of frames.", 2},
        {{"--ppclip", dir.file("pre-long.y4m")}, "Lisselmark: clip and ppclip must have the same number of frames.", 3},
    };
    for (const Case& c : cases) {
        for (const bool piped : {false, true}) {
            SCOPED_TRACE(c.message + (piped ? " (piped)" : ""));
            // Clears the previous case's file, so that an existing output can only come from this
            // run.
            fs::remove(dir.file("out.y4m"));
            std::vector<std::string> args = c.args;
            ToolResult result;
            if (piped) {
                args.insert(args.end(), {"-", dir.file("out.y4m")});
                result = runTool(dir, args, &input);
            } else {
                result = runOnFile(input, args);
            }
            EXPECT_EQ(result.status, 1);
            // Compared whole: the filter's message stands alone, without the tool's own
            // "lisselmark: " prefix and with no progress text around it.
            EXPECT_EQ(result.err, c.message + "\n");
            // Only a length mismatch with piped input may leave a file. From a file the same
            // mismatch is refused before any output is made.
            if (piped && c.framesWrittenPiped >= 0) {
                EXPECT_EQ(parse(readFile(dir.file("out.y4m"))).frames.size(),
                          static_cast<std::size_t>(c.framesWrittenPiped));
            } else {
                EXPECT_FALSE(outputExists()) << "a refused run leaves no output";
            }
        }
    }

    // Odd sizes reach the filter's own check, subsampled ones too, whose
    // chroma planes the stream rounds up.
    for (const char* headerLine : {"YUV4MPEG2 W15 H12 C444", "YUV4MPEG2 W16 H11 C420jpeg"}) {
        SCOPED_TRACE(headerLine);
        // The second header has 11 rows, so its 4:2:0 chroma has 6 after rounding up. The stream
        // itself is well formed, and the refusal must come from the filter with status 1, not from
        // the reader with status 2.
        const std::string odd = patternStream(headerLine, 2);
        // Both runs finish before the loop body starts. They share out.y4m, which does no harm
        // because only the captured status and error text are examined.
        for (const ToolResult& result : {runOnFile(odd, {}), runTool(dir, {"-", dir.file("out.y4m")}, &odd)}) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "Lisselmark: clip's dimensions must be multiples of 2.\n");
        }
    }
}

TEST_F(ToolTest, BrokenStreamsStopWithStatusTwoAfterTheWholeFrames) {
    const std::string headerLine = "YUV4MPEG2 W16 H12 C420p10";
    const y4m::StreamHeader header = y4m::parseStreamHeader(headerLine);
    const std::string good = patternStream(headerLine, 3);
    // One direct run of the unbroken stream serves every case: the frames before a fault must
    // equal the first frames of the full result.
    const std::vector<y4m::Frame> expected = direct.run(parse(good), host::Map());
    std::string outOfRange = patternPicture(header, 1);
    // Byte 1 is the high half of the first little-endian sample. With 0x7f there the sample lies
    // between 32512 and 32767 whatever its low byte, far above the 10-bit limit of 1023, which is
    // why the expected message can end in "32".
    outOfRange[1] = 0x7f;
    struct Case {
        std::string input;
        std::string message;  // after "lisselmark: input ...: "
        // Equals the number of whole frames before the fault, and so also the zero-based index in
        // the "frame N" messages.
        std::size_t framesWritten;
    };
    // Cutting 10 bytes ends the stream inside the third picture. Cutting a whole picture and 3
    // more bytes leaves only "FRA" of the last "FRAME" line, so the fault is in the frame header
    // instead. The "FRAMEX" case comes after three good frames, all of which must be written
    // before the run fails.
    const Case cases[] = {
        {"", "the input is empty: no YUV4MPEG2 header", 0},
        {"YUV4MPEG2 W16 H12", "truncated header", 0},
        {"YUV4MPEG2 W16 H12 C411\n", "header field 'C411': unsupported colour space", 0},
        {"YUV4MPEG2 W16 H12 F25\n", "header field 'F25': the frame rate must be", 0},
        {"YUV4MPEG2 W16 H12 W16\n", "header field 'W16': the field appears twice", 0},
        {good.substr(0, good.size() - 10), "frame 2: truncated frame: ", 2},
        {good.substr(0, good.size() - header.frameBytes() - 3), "frame 2: truncated frame header", 2},
        {good + "FRAMEX\n", "frame 3: expected the marker 'FRAME', found 'FRAMEX'", 3},
        {makeStream(headerLine, {patternPicture(header, 0), outOfRange}), "frame 1: plane 0 holds the value 32", 1},
    };
    for (const Case& c : cases) {
        for (const bool piped : {false, true}) {
            SCOPED_TRACE(c.message + (piped ? " (piped)" : ""));
            fs::remove(dir.file("out.y4m"));
            const ToolResult result =
                piped ? runTool(dir, {"-", dir.file("out.y4m")}, &c.input) : runOnFile(c.input, {});
            // Status 2 marks a fault in the stream; the filter's own refusals give 1.
            EXPECT_EQ(result.status, 2);
            const std::string label = piped ? "input (standard input)" : "input '" + dir.file("in.y4m") + "'";
            // Finding the text at position 0 makes this a prefix test, which leaves room for the
            // details that follow in some messages.
            EXPECT_EQ(result.err.rfind("lisselmark: " + label + ": " + c.message, 0), 0u) << result.err;
            // With no good frame, both outcomes are accepted: no file, or a file that parses as a
            // stream without frames.
            if (c.framesWritten == 0 && !outputExists()) continue;
            // What was written is a valid stream of the frames before the fault.
            const Stream written = parse(output());
            ASSERT_EQ(written.frames.size(), c.framesWritten);
            for (std::size_t n = 0; n < c.framesWritten; ++n) EXPECT_EQ(written.frames[n].data, expected[n].data);
        }
    }

    // A broken ppclip stream is named as such.
    writeFile(dir.file("pre.y4m"), good.substr(0, good.size() - 1));
    // The ppclip lacks only its final byte, so its third picture is incomplete while the main
    // input is whole. Two frames have a partner and are written before the run stops.
    const ToolResult pre = runOnFile(good, {"--ppclip", dir.file("pre.y4m")});
    EXPECT_EQ(pre.status, 2);
    EXPECT_EQ(pre.err.rfind("lisselmark: ppclip '" + dir.file("pre.y4m") + "': frame 2: truncated frame", 0), 0u)
        << pre.err;
    EXPECT_EQ(parse(output()).frames.size(), 2u);
}

TEST_F(ToolTest, OutputIsInOrderAtOneAndEightThreads) {
    // Forty frames give eight threads room to finish out of order; the output must still follow
    // the input order.
    const std::string input = patternStream("YUV4MPEG2 W32 H24 C420jpeg", 40);
    const std::vector<y4m::Frame> expected = direct.run(parse(input), host::Map());
    for (const char* threads : {"1", "8"}) {
        for (const bool piped : {false, true}) {
            SCOPED_TRACE(std::string(threads) + (piped ? " threads, piped" : " threads"));
            // The piped run also writes to standard output, so its frames are in result.out and
            // there is no out.y4m to read. Any other text on standard output would break the parse
            // below.
            const ToolResult result = piped ? runTool(dir, {"--threads", threads, "-", "-"}, &input)
                                            : runOnFile(input, {"--threads", threads});
            ASSERT_EQ(result.status, 0) << result.err;
            const Stream filtered = parse(piped ? result.out : output());
            ASSERT_EQ(filtered.frames.size(), expected.size());
            for (std::size_t n = 0; n < expected.size(); ++n) {
                EXPECT_EQ(filtered.frames[n].data, expected[n].data) << "frame " << n;
            }
        }
    }
}

TEST_F(ToolTest, HeaderAndFrameFieldsPassThroughAndFramesStopsEarly) {
    // Carries a fractional rate, a pixel aspect other than 1:1 and an unknown X field, none of
    // which may be dropped or rewritten.
    const std::string headerLine = "YUV4MPEG2 W16 H12 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2 Xnote=kept";
    const y4m::StreamHeader header = y4m::parseStreamHeader(headerLine);
    // The last argument is appended to each "FRAME" marker, so it starts with the separating
    // space.
    const std::string input = makeStream(
        headerLine, {patternPicture(header, 0), patternPicture(header, 1), patternPicture(header, 2)}, " Ib");
    const ToolResult result = runOnFile(input, {"--frames", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string out = output();
    // The 10 extra characters are the header's line end, "FRAME", " Ib" and another line end: 1 +
    // 5 + 3 + 1.
    EXPECT_EQ(out.substr(0, headerLine.size() + 10), headerLine + "\nFRAME Ib\n");
    const Stream filtered = parse(out);
    ASSERT_EQ(filtered.frames.size(), 2u);
    EXPECT_EQ(filtered.frames[1].params, " Ib");

    // No frame at all still writes a valid stream, once the filter accepts its arguments.
    const ToolResult none = runOnFile(input, {"--frames", "0"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(output(), headerLine + "\n");
    // The input has a header and no frames, so no picture is ever filtered; the bad argument must
    // be reported all the same.
    const ToolResult refused = runOnFile(headerLine + "\n", {"--kerns", "10"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Lisselmark: kerns must be between 0 and 9 (inclusive).\n");
}

TEST_F(ToolTest, ProgressLineOnRequestOnly) {
    const std::string input = patternStream("YUV4MPEG2 W16 H12 C444", 3);
    const ToolResult shown = runOnFile(input, {"--progress"});
    ASSERT_EQ(shown.status, 0);
    // A file's frame count is known in advance, so the line shows 3/3. The piped run below has no
    // total and shows only the count.
    EXPECT_NE(shown.err.find("lisselmark: 3/3 frames"), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.back(), '\n');
    const ToolResult piped = runTool(dir, {"--progress", "-", dir.file("out.y4m")}, &input);
    EXPECT_NE(piped.err.find("lisselmark: 3 frames"), std::string::npos) << piped.err;
    EXPECT_EQ(runOnFile(input, {}).err, "");  // standard error is not a terminal here
    // --quiet wins when both are given.
    EXPECT_EQ(runOnFile(input, {"--progress", "--quiet"}).err, "");
}

TEST_F(ToolTest, HelpAndUsageErrors) {
    const ToolResult help = runTool(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--diameter D[,D,D]"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are compared as prefixes because the missing-file one goes on with a reason that
    // depends on the system. The last case names one file as both input and output, which has to
    // be noticed before the output is opened for writing, since opening it would empty the input.
    const Case cases[] = {
        {{"--radius", "3", "a", "b"}, "lisselmark: unknown option '--radius'\n"},
        {{"--threads", "0", "a", "b"}, "lisselmark: option --threads must be between 1 and 1024, not 0\n"},
        {{"only-input"}, "lisselmark: missing the output file\n"},
        {{dir.file("missing.y4m"), "-"}, "lisselmark: cannot open the input '" + dir.file("missing.y4m") + "': "},
        {{dir.file("keep.y4m"), dir.file("keep.y4m")},
         "lisselmark: the output '" + dir.file("keep.y4m") + "' is the input file\n"},
    };
    const std::string keep = patternStream("YUV4MPEG2 W16 H12 C444", 1);
    writeFile(dir.file("keep.y4m"), keep);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolResult result = runTool(dir, c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
        // Holds for the missing input too, whose output is standard output: not even a header may
        // be written before the input is open.
        EXPECT_EQ(result.out, "");
    }
    // The refused run must have left the file byte for byte as it was.
    EXPECT_EQ(readFile(dir.file("keep.y4m")), keep);
}

TEST_F(ToolTest, StreamsOfAnotherWriterGoThroughAndBack) {
    // Only where ffmpeg is installed: streams as a widespread writer makes
    // them, and its reading of what the tool writes.
    const auto ffmpeg = [this](std::vector<std::string> args) {
        // The list is taken by value, so the program name and log options can be put in front
        // without changing the caller's arguments.
        args.insert(args.begin(), {"ffmpeg", "-loglevel", "error"});
        ChildStreams streams;
        // Sent to files so that a failing step can print ffmpeg's own message.
        streams.output = dir.file("ffmpeg.out");
        streams.error = dir.file("ffmpeg.err");
        return runChildProcess(args, streams);
    };
    // Any nonzero status counts as not installed. The skip macro returns from the test, so nothing
    // below runs then.
    if (ffmpeg({"-version"}) != 0) GTEST_SKIP() << "ffmpeg is not installed";
    const char* formats[] = {"gray",        "gray10le", "gray16le",    "yuv420p", "yuvj420p",   "yuv420p10le",
                             "yuv420p16le", "yuv422p",  "yuv422p12le", "yuv444p", "yuv444p9le", "yuv444p16le"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        const std::string in = dir.file("in.y4m");
        const std::string out = dir.file("out.y4m");
        // "-y" lets each format overwrite the in.y4m of the one before. "-strict -1" is needed
        // because ffmpeg otherwise refuses to write the less common pixel formats, such as the
        // deep ones, as YUV4MPEG2.
        ASSERT_EQ(ffmpeg({"-y", "-f", "lavfi", "-i", "testsrc2=size=32x24", "-frames", "2", "-pix_fmt", format,
                          "-strict", "-1", in}),
                  0)
            << readFile(dir.file("ffmpeg.err"));
        const ToolResult result = runTool(dir, {in, out});
        ASSERT_EQ(result.status, 0) << result.err;
        const Stream source = parse(readFile(in));
        const Stream filtered = parse(output());
        EXPECT_EQ(filtered.header.fields, source.header.fields);
        const std::vector<y4m::Frame> expected = direct.run(source, host::Map());
        ASSERT_EQ(filtered.frames.size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(filtered.frames[n].data, expected[n].data);
        // Reads the tool's output back and throws the pictures away, so only the exit status
        // matters here. Their content has been compared above.
        EXPECT_EQ(ffmpeg({"-i", out, "-f", "null", "-"}), 0) << readFile(dir.file("ffmpeg.err"));
    }
}

TEST_F(ToolTest, FileNamesNeedNotBeAscii) {
    const std::string input = patternStream("YUV4MPEG2 W16 H12 F25:1 Ip A1:1 C420jpeg", 2);
    // The escapes keep this source in ASCII, while dir.file takes names as UTF-8, so the compiler
    // has to encode narrow strings as UTF-8. Latin and Cyrillic letters together rule out most
    // single-byte code pages.
    const std::string in = dir.file("Eingabe-\u00fc-\u043a\u043b\u0438\u043f.y4m");
    const std::string out = dir.file("Ausgabe-\u00e9\u00e8.y4m");
    writeFile(in, input);
    const ToolResult result = runTool(dir, {in, out});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<y4m::Frame> expected = direct.run(parse(input), host::Map());
    // Read by its own name, since output() looks only at out.y4m.
    const Stream filtered = parse(readFile(out));
    ASSERT_EQ(filtered.frames.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) EXPECT_EQ(filtered.frames[n].data, expected[n].data) << "frame " << n;
}

}  // namespace
}  // namespace lisselmark::cli::test
