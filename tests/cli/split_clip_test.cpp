// A clip filtered in pieces, as on several machines, joins into the bytes of
// one run: the filter keeps nothing from one frame to the next.
#include "tool_runner.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lisselmark::cli::test {
namespace {

const char kHeaderLine[] = "YUV4MPEG2 W32 H24 F25:1 Ip A1:1 C420p10 XYSCSS=420P10";
constexpr int kFrames = 6;

// The stream of pictures first to last - 1, with the header.
std::string piece(const y4m::StreamHeader& header, int first, int last) {
    std::vector<std::string> pictures;
    for (int n = first; n < last; ++n) pictures.push_back(y4m::test::patternPicture(header, n));
    return y4m::test::makeStream(kHeaderLine, pictures);
}

// A piece's frames without its header line, to append to the first piece.
std::string framesOf(const std::string& stream) { return stream.substr(stream.find('\n') + 1); }

TEST(SplitClip, PiecesFilteredApartJoinIntoOneRun) {
    const std::vector<std::vector<std::string>> optionSets = {
        {},
        {"--restype", "3", "--d2", "1"},
        {"--restype", "2", "--diameter", "7,3", "--ppclip", "pre.y4m"},
    };
    const y4m::StreamHeader header = y4m::parseStreamHeader(kHeaderLine);
    TempDir dir;
    // Frames first to last - 1 through the tool on `threads` threads; the
    // pre-processed clip is the same pictures one frame later.
    auto filtered = [&](const std::vector<std::string>& options, int first, int last, int threads) {
        std::vector<std::string> pre;
        for (int n = first; n < last; ++n) pre.push_back(y4m::test::patternPicture(header, n + 1));
        writeFile(dir.file("in.y4m"), piece(header, first, last));
        writeFile(dir.file("pre.y4m"), y4m::test::makeStream(kHeaderLine, pre));
        std::vector<std::string> args = options;
        for (std::string& arg : args) arg = arg == "pre.y4m" ? dir.file("pre.y4m") : arg;
        args.insert(args.end(), {"--threads", std::to_string(threads), dir.file("in.y4m"), dir.file("out.y4m")});
        const ToolResult result = runTool(dir, args);
        EXPECT_EQ(result.status, 0) << result.err;
        return readFile(dir.file("out.y4m"));
    };

    for (const std::vector<std::string>& options : optionSets) {
        SCOPED_TRACE(options.empty() ? std::string("defaults") : options[1]);
        const std::string whole = filtered(options, 0, kFrames, 4);
        for (const int split : {1, 4}) {
            SCOPED_TRACE("split before frame " + std::to_string(split));
            const std::string joined = filtered(options, 0, split, 1) + framesOf(filtered(options, split, kFrames, 1));
            EXPECT_TRUE(joined == whole) << "the joined pieces differ from one run";
        }
    }
}

TEST(SplitClip, TheJoinRecipeGivesOneRunsBytesFromPiecesWithLengths) {
#ifdef _WIN32
    GTEST_SKIP() << "the system has no POSIX shell";
#else
    // Pieces as vspipe writes them, each header with its own XLENGTH; the
    // README's join: the first header with the whole length, then every
    // piece's frames.
    const y4m::StreamHeader header = y4m::parseStreamHeader(kHeaderLine);
    TempDir dir;
    const auto withLength = [](const std::string& stream, int frames) {
        return stream.substr(0, stream.find('\n')) + " XLENGTH=" + std::to_string(frames) +
               stream.substr(stream.find('\n'));
    };
    const auto tool = [&](const std::string& input, const std::string& output) {
        writeFile(dir.file("in.y4m"), input);
        const ToolResult result = runTool(dir, {"--quiet", dir.file("in.y4m"), output});
        ASSERT_EQ(result.status, 0) << result.err;
    };
    tool(withLength(piece(header, 0, kFrames), kFrames), dir.file("whole.y4m"));
    const int bounds[] = {0, 2, 3, kFrames};
    for (int k = 0; k < 3; ++k) {
        tool(withLength(piece(header, bounds[k], bounds[k + 1]), bounds[k + 1] - bounds[k]),
             dir.file("piece-" + std::to_string(k) + ".y4m"));
    }
    const std::string recipe =
        "cd '" + dir.file("") + "' && { head -n 1 piece-0.y4m | sed 's/ XLENGTH=[0-9]*/ XLENGTH=" +
        std::to_string(kFrames) +
        "/'; for k in 0 1 2; do tail -n +2 piece-$k.y4m; done; } > denoised.y4m";
    ChildStreams streams;
    streams.output = dir.file("stdout");
    streams.error = dir.file("stderr");
    ASSERT_EQ(runChildProcess({"sh", "-c", recipe}, streams), 0) << readFile(dir.file("stderr"));
    EXPECT_TRUE(readFile(dir.file("denoised.y4m")) == readFile(dir.file("whole.y4m")))
        << "the joined pieces differ from one run";
#endif
}

}  // namespace
}  // namespace lisselmark::cli::test
