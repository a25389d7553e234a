// The built lisselmark executable on a clip long enough that reading,
// filtering and writing overlap: whatever the input and output are (a file,
// a file redirected to standard input, a pipe; a file, standard output) and
// however many threads run, the bytes written are the same.
#include "direct_filter.h"
#include "tool_runner.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/fifo.h"

namespace lisselmark::cli::test {
namespace {

using y4m::test::makeStream;

// Compares what the tool writes with frames that DirectFilter computes inside the test process
// from the same parsed clips. The fixture's run() turns a Feeding into arguments and a standard
// input, starts the tool and hands back what reached standard output or out.y4m. Two expected
// streams, one with a ppclip and one without, are worked out once and serve all combinations. The
// other tests hand the tool folders and pipes it must refuse, and compare the whole message.
constexpr const char kHeaderLine[] = "YUV4MPEG2 W320 H240 F25:1 Ip A1:1 C420jpeg";
// A frame has 320x240 luma and two 160x120 chroma planes at one byte a sample, 115200 bytes, so 36
// frames come to about 4 MB.
constexpr int kFrames = 36;

std::string clip(int firstSeed) { return y4m::test::patternStream(kHeaderLine, kFrames, firstSeed); }

// The expected stream carries kHeaderLine unchanged, so the comparison also demands that the tool
// passes on the header's fields and adds none, not even a length.
std::string streamBytes(const std::vector<y4m::Frame>& frames) {
    std::vector<std::string> pictures;
    for (const y4m::Frame& frame : frames) pictures.emplace_back(frame.data.begin(), frame.data.end());
    return makeStream(kHeaderLine, pictures);
}

enum class Source { File, Redirect, Pipe };

const char* sourceName(Source source) {
    switch (source) {
    case Source::File: return "a file";
    case Source::Redirect: return "a redirected file";
    case Source::Pipe: return "a pipe";
    }
    // Reached only by a value outside the enum; a new source needs its own case above.
    return "";
}

struct Feeding {
    Source input;
    // When empty, no --ppclip is passed and the output is compared with the plain result.
    std::optional<Source> ppclip;  // at most one of the two reads standard input
};

class ToolStreamsTest : public ::testing::Test {
protected:
    // Runs the tool on `input` (and `ppclip`) fed as `feeding` says, writing to
    // standard output or out.y4m; returns the bytes written.
    std::string run(const Feeding& feeding, const std::string& input, const std::string& ppclip, bool toStandardOutput,
                    const std::vector<std::string>& threads) {
        std::vector<std::string> args = threads;
        args.push_back("--quiet");
        StandardInput standardInput = StandardInput::Nothing;
        const std::string* standardInputBytes = nullptr;
        const auto place = [&](Source source, const std::string& bytes, const std::string& name) {
            if (source == Source::File) {
                writeFile(dir.file(name), bytes);
                return dir.file(name);
            }
            standardInput = source == Source::Pipe ? StandardInput::Pipe : StandardInput::Redirect;
            // Keeps a pointer instead of copying megabytes. It stays valid because the bytes are
            // run()'s own parameters, which outlive the call to the tool; a temporary passed to
            // place would not.
            standardInputBytes = &bytes;
            return std::string("-");
        };
        if (feeding.ppclip) {
            args.push_back("--ppclip");
            args.push_back(place(*feeding.ppclip, ppclip, "pre.y4m"));
        }
        args.push_back(place(feeding.input, input, "in.y4m"));
        args.push_back(toStandardOutput ? "-" : dir.file("out.y4m"));
        // The folder is shared by all runs of a test, so without this a run that writes nothing
        // could pass on the file of the run before.
        fs::remove(dir.file("out.y4m"));
        const ToolResult result =
            runTool(dir, args, standardInput, standardInputBytes ? *standardInputBytes : std::string());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // With "-" as the output the video itself is the captured standard output. Otherwise that
        // stream must stay empty, which the next check holds the tool to.
        if (toStandardOutput) return result.out;
        EXPECT_EQ(result.out, "");
        return readFile(dir.file("out.y4m"));
    }

    TempDir dir;
    DirectFilter direct;
};

TEST_F(ToolStreamsTest, EveryInputOutputAndThreadCountWritesTheSameBytes) {
    const std::string input = clip(0);
    const std::string ppclip = clip(1000);
    const std::string plain = streamBytes(direct.run(parse(input), host::Map()));
    const Stream centres = parse(ppclip);
    const std::string centred = streamBytes(direct.run(parse(input), host::Map(), &centres));
    // If both results were equal, a tool that ignored --ppclip would pass unnoticed.
    ASSERT_NE(plain, centred);

    const Feeding feedings[] = {
        {Source::File, std::nullopt},     {Source::Redirect, std::nullopt}, {Source::Pipe, std::nullopt},
        {Source::File, Source::Redirect}, {Source::File, Source::Pipe},     {Source::Redirect, Source::File},
    };
    // One thread, a few, and the default (every core).
    const std::vector<std::string> threadCounts[] = {{"--threads", "1"}, {"--threads", "4"}, {}};
    // Six feedings, two outputs and three thread settings make 36 runs. The asserts inside end the
    // test at the first wrong output.
    for (const Feeding& feeding : feedings) {
        for (const bool toStandardOutput : {false, true}) {
            for (const auto& threads : threadCounts) {
                // In a setting that is not empty, element 1 is the number after "--threads".
                SCOPED_TRACE(std::string("input from ") + sourceName(feeding.input) +
                             (feeding.ppclip ? std::string(", ppclip from ") + sourceName(*feeding.ppclip) : "") +
                             (toStandardOutput ? ", to standard output, " : ", to a file, ") +
                             (threads.empty() ? "default" : threads[1]) + " threads");
                const std::string written = run(feeding, input, ppclip, toStandardOutput, threads);
                const std::string& expected = feeding.ppclip ? centred : plain;
                // Sizes first: a mismatch of megabytes is no use printed.
                ASSERT_EQ(written.size(), expected.size());
                ASSERT_TRUE(written == expected) << "same size, different bytes";
            }
        }
    }
}

TEST_F(ToolStreamsTest, AFolderIsRefusedAsInput) {
    fs::create_directory(dir.file("folder"));
    const std::string folder = dir.file("folder");
    writeFile(dir.file("in.y4m"), clip(0));
    struct Case {
        std::vector<std::string> args;
        std::string standardInput;  // empty: none
        std::string message;
    };
    const Case cases[] = {
        {{folder, "-"}, "", "cannot read the input '" + folder + "': is a folder"},
        {{"--ppclip", folder, dir.file("in.y4m"), "-"}, "", "cannot read the ppclip '" + folder + "': is a folder"},
        {{"-", "-"}, folder, "cannot read the input (standard input): is a folder"},
        {{"--ppclip", "-", dir.file("in.y4m"), "-"}, folder, "cannot read the ppclip (standard input): is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // runToolFrom opens the given path itself as standard input, which is the way to put a
        // folder there; runTool would write bytes to a file and redirect that. The first two cases
        // pass an empty path because they name the folder as an argument.
        const ToolResult result = runToolFrom(dir, c.args, c.standardInput);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "lisselmark: " + c.message + "\nTry 'lisselmark --help' for the options.\n");
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(ToolStreamsTest, OnePipeIsRefusedAsBothStreams) {
    if (!systemHasFifos()) GTEST_SKIP() << "the system has no FIFOs";
    writeFile(dir.file("in.y4m"), clip(0));
    // The tool must refuse it unopened: opening a FIFO waits for a writer.
    const std::string fifo = dir.file("fifo");
    ASSERT_TRUE(createFifo(fifo));
    // Nothing ever writes to this FIFO, so a tool that opened it for reading would hang instead of
    // failing. The refusal has to rest on what kind of file the path is.
    const ToolResult result = runToolFrom(dir, {"--ppclip", fifo, fifo, "-"}, "");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "lisselmark: the input and --ppclip cannot both read '" + fifo +
                              "', which is not a regular file\nTry 'lisselmark --help' for the options.\n");
    EXPECT_EQ(result.out, "");
}

// "-" and /dev/stdin are two names for one stream. Two readers of one pipe would each take bytes
// the other needs, so the pair must be refused even though the arguments differ as text.
TEST_F(ToolStreamsTest, StandardInputsPipeIsRefusedUnderItsOwnName) {
    if (!std::filesystem::exists("/dev/stdin")) GTEST_SKIP() << "the system has no /dev/stdin";
    // Both orders are tried, and the message names '/dev/stdin' in each, whichever of the two
    // options it was given to.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--ppclip", "/dev/stdin", "-", "-"},
                                                 std::vector<std::string>{"--ppclip", "-", "/dev/stdin", "-"}}) {
        const ToolResult result = runTool(dir, args, StandardInput::Pipe, clip(0));
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "lisselmark: the input and --ppclip cannot both read '/dev/stdin', which is not a "
                              "regular file\nTry 'lisselmark --help' for the options.\n");
        EXPECT_EQ(result.out, "");
    }
    // A redirected file can be read twice side by side.
    EXPECT_EQ(runTool(dir, {"--quiet", "--ppclip", "/dev/stdin", "-", "-"}, StandardInput::Redirect, clip(0)).status,
              0);
}

}  // namespace
}  // namespace lisselmark::cli::test
