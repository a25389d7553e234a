// The built lisselmark executable on damaged streams and on outputs it must
// not write: whatever way a stream arrives (a file, a redirected file, a
// pipe) and however many threads run, the same damage gives the same exit
// status, message and bytes, and no input is ever written over.
#include "direct_filter.h"
#include "tool_runner.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/pseudo_terminal.h"

namespace lisselmark::cli::test {
namespace {

// Writes small synthetic clips into a temporary folder, starts the real tool as a child process
// and checks its exit status, its messages and the bytes it leaves. DamagedStreams applies each
// entry of kDamages to the input and then to the ppclip, and holds the later runs of such a pair
// against its first run, so it spells out no expected message. The ToolFaults tests instead pin
// exact statuses, messages or header fields for single situations. Runs within one test share the
// fixture's folder, so files left by an earlier run are still there for the next.
constexpr const char kHeaderLine[] = "YUV4MPEG2 W16 H12 F25:1 C420p10";
// Frames are numbered from 0, so a whole clip holds frames 0 to 4 and anything after it is
// reported as frame 5. Some expected values below, such as XLENGTH=5, are written out and have to
// change with this number.
constexpr int kFrames = 5;

std::string clip(int firstSeed, int frames = kFrames, const std::string& headerLine = kHeaderLine) {
    return y4m::test::patternStream(headerLine, frames, firstSeed);
}

// Returns the offset of the marker of a frame, counted from 0. Searching for the text works
// because every second byte of a 10-bit picture is a sample's high byte, at most 3, so five
// letters in a row cannot be picture data. The frame must exist: npos + 1 is 0, so a search past
// the last marker would begin again at the front.
std::size_t frameStart(const std::string& stream, int frame) {
    std::size_t at = stream.find("FRAME");
    for (int n = 0; n < frame; ++n) at = stream.find("FRAME", at + 1);
    return at;
}

// One kind of damage done to a whole stream.
struct Damage {
    // Also becomes part of the test's name, so two entries must still differ once their spaces are
    // underscores.
    const char* name;
    std::function<std::string(const std::string&)> apply;
    bool changesLength = false;  // a well-formed stream of another length
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Damage. Without it a failing parameter is printed as the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// A frame is a 6-byte marker line and 576 bytes of samples: 16x12 luma and two 8x6 chroma planes
// at 2 bytes each. So 100 bytes are too few for an extra frame, offset + 6 is the first sample,
// and \xff\xff makes it 65535 where 10 bits end at 1023. The header cut to 12 bytes reads
// "YUV4MPEG2 W1". The entries flagged true hold 0, 4 and 6 frames.
const Damage kDamages[] = {
    {"intact", [](const std::string& s) { return s; }},
    {"trailing bytes", [](const std::string& s) { return s + "xyz"; }},
    {"last frame cut short", [](const std::string& s) { return s.substr(0, s.size() - 7); }},
    {"frame header cut short", [](const std::string& s) { return s.substr(0, frameStart(s, 3) + 3); }},
    {"frame line without its end", [](const std::string& s) { return s + "FRAME"; }},
    {"truncated extra frame", [](const std::string& s) { return s + "FRAME\n" + std::string(100, 'a'); }},
    {"second stream appended", [](const std::string& s) { return s + clip(50, 1); }},
    {"bad marker", [](const std::string& s) { return std::string(s).replace(frameStart(s, 2), 5, "FRAMX"); }},
    {"sample above the bit depth",
     [](const std::string& s) { return std::string(s).replace(frameStart(s, 1) + 6, 2, "\xff\xff"); }},
    {"no frames", [](const std::string& s) { return s.substr(0, frameStart(s, 0)); }, true},
    {"one frame fewer", [](const std::string& s) { return s.substr(0, frameStart(s, kFrames - 1)); }, true},
    {"one frame more", [](const std::string& s) { return s + s.substr(frameStart(s, 1), frameStart(s, 2) - frameStart(s, 1)); },
     true},
    {"header cut short", [](const std::string& s) { return s.substr(0, 12); }},
    {"empty", [](const std::string&) { return std::string(); }},
};

enum class Source { File, Redirect, Pipe };

struct Feeding {
    Source input;
    Source ppclip;  // at most one of the two reads standard input
    const char* name;
};

// The pair of files has to come first, because its run becomes the reference. Both lengths can be
// counted there, which makes its output a fit measure for the other countable feedings when a
// damage changes the length.
const Feeding kFeedings[] = {
    {Source::File, Source::File, "both files"},
    {Source::Redirect, Source::File, "input redirected"},
    {Source::Pipe, Source::File, "input piped"},
    {Source::File, Source::Redirect, "ppclip redirected"},
    {Source::File, Source::Pipe, "ppclip piped"},
};

// A pipe cannot be read ahead and rewound, so its frame count is unknown when output begins. A
// redirected file can seek just as a named one can.
bool countable(Source source) { return source != Source::Pipe; }

class DamagedStreams : public ::testing::TestWithParam<Damage> {
protected:
    // Runs the tool; messages name the streams as "input" and "ppclip"
    // whatever their paths, so that every way of feeding them compares.
    ToolResult run(const Feeding& feeding, const std::string& input, const std::string& ppclip, const char* threads) {
        std::vector<std::string> args = {"--quiet", "--threads", threads};
        StandardInput standardInput = StandardInput::Nothing;
        std::string standardInputBytes;
        std::vector<std::pair<std::string, std::string>> labels;
        // Puts one stream where its source says and returns the argument that names it. There is a
        // single standard input to fill, so if both streams were sent there, the bytes placed last
        // would replace the others.
        const auto place = [&](Source source, const std::string& bytes, const std::string& name) {
            if (source == Source::File) {
                writeFile(dir.file(name + ".y4m"), bytes);
                // Messages quote the path of a file but say "(standard input)" otherwise.
                // Recording the form used lets both "input '<path>'" and "input (standard input)"
                // shrink to "input" after the run.
                labels.emplace_back(name + " '" + dir.file(name + ".y4m") + "'", name);
                return dir.file(name + ".y4m");
            }
            standardInput = source == Source::Pipe ? StandardInput::Pipe : StandardInput::Redirect;
            standardInputBytes = bytes;
            labels.emplace_back(name + " (standard input)", name);
            return std::string("-");
        };
        args.push_back("--ppclip");
        // The ppclip's argument must directly follow its option, with the input and the output
        // after it, so these calls stay separate statements in this order.
        args.push_back(place(feeding.ppclip, ppclip, "ppclip"));
        args.push_back(place(feeding.input, input, "input"));
        args.push_back(dir.file("out.y4m"));
        // Earlier runs wrote to the same path. Without the removal, a run that creates no file
        // would be credited with the old bytes.
        fs::remove(dir.file("out.y4m"));
        ToolResult result = runTool(dir, args, standardInput, standardInputBytes);
        for (const auto& [label, name] : labels) {
            // The name is shorter than the label and so cannot contain it. Each replacement
            // therefore removes one match, and searching again from the start comes to an end.
            for (std::size_t at; (at = result.err.find(label)) != std::string::npos;) {
                result.err.replace(at, label.size(), name);
            }
        }
        // Puts the file's bytes in place of the captured standard output. The placeholder keeps a
        // run that made no file apart from one that made an empty file.
        result.out = fs::exists(dir.file("out.y4m")) ? readFile(dir.file("out.y4m")) : "(no output)";
        return result;
    }

    TempDir dir;
};

// Each kind of damage takes 20 runs: two damaged sides, five feedings and two thread counts.
TEST_P(DamagedStreams, GiveOneStatusMessageAndOutputHoweverTheyArrive) {
    const Damage& damage = GetParam();
    const std::string intactInput = clip(0);
    const std::string intactPpclip = clip(100);
    for (const bool damagedInput : {true, false}) {
        const std::string input = damagedInput ? damage.apply(intactInput) : intactInput;
        const std::string ppclip = damagedInput ? intactPpclip : damage.apply(intactPpclip);
        // Starts empty for each damaged side, because damage to the input and damage to the ppclip
        // may rightly give different messages and are not compared with each other.
        std::optional<ToolResult> first;
        for (const Feeding& feeding : kFeedings) {
            for (const char* threads : {"1", "4"}) {
                SCOPED_TRACE(std::string(damagedInput ? "input " : "ppclip ") + damage.name + ", " + feeding.name +
                             ", " + threads + " threads");
                const ToolResult result = run(feeding, input, ppclip, threads);
                if (!first) {
                    first = result;
                    // The reference run is checked for success or failure only, since the failing
                    // status depends on the damage: a ppclip of another length gives 1, a broken
                    // stream 2.
                    if (std::string(damage.name) == "intact") {
                        EXPECT_EQ(result.status, 0) << result.err;
                    } else {
                        EXPECT_NE(result.status, 0) << "damage reported as success";
                    }
                    continue;
                }
                EXPECT_EQ(result.status, first->status);
                EXPECT_EQ(result.err, first->err);
                // Status and message must agree in all feedings, the bytes not quite. When a pipe
                // is involved, a wrong frame count may come to light after frames have been
                // written, whereas two countable streams can be compared beforehand. For such
                // damage the bytes are therefore held to the reference only where both streams are
                // countable.
                if (!damage.changesLength || (countable(feeding.input) && countable(feeding.ppclip))) {
                    // Compared as a bool so that a failure does not print two binary streams.
                    EXPECT_TRUE(result.out == first->out) << "other bytes written";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStreams, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             std::string name = info.param.name;
                             // GoogleTest wants letters, digits and underscores in these names, so
                             // "bad marker" becomes "bad_marker". The cast matters because isalnum
                             // is undefined for a negative char.
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

class ToolFaults : public ::testing::Test {
protected:
    TempDir dir;
};

// The extra bytes stand where a sixth marker would, after frames 0 to 4, hence "frame 5" in the
// message. The tool has to notice them although the input needs no sixth ppclip frame, and both
// with a standard input that can seek and with one that cannot.
TEST_F(ToolFaults, APpclipBrokenAfterTheInputsLastFrameIsAStreamError) {
    const std::string input = clip(0);
    const std::string ppclip = clip(100) + "xyz";
    writeFile(dir.file("in.y4m"), input);
    writeFile(dir.file("pp.y4m"), ppclip);
    for (const StandardInput way : {StandardInput::Pipe, StandardInput::Redirect}) {
        const ToolResult result =
            runTool(dir, {"--quiet", "--ppclip", "-", dir.file("in.y4m"), dir.file("out.y4m")}, way, ppclip);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "lisselmark: ppclip (standard input): frame 5: expected the marker 'FRAME', found 'xyz'\n");
        // The input's frames come before the damage: all are written.
        EXPECT_EQ(parse(readFile(dir.file("out.y4m"))).frames.size(), static_cast<std::size_t>(kFrames));
    }
}

TEST_F(ToolFaults, APpclipWithoutFramesSaysSo) {
    writeFile(dir.file("in.y4m"), clip(0));
    // Zero frames leave a valid header line and nothing else, so the complaint is about the
    // missing frames and not about a malformed stream.
    writeFile(dir.file("pp.y4m"), clip(100, 0));
    const ToolResult result = runTool(dir, {"--ppclip", dir.file("pp.y4m"), dir.file("in.y4m"), dir.file("out.y4m")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "lisselmark: ppclip '" + dir.file("pp.y4m") + "': the ppclip stream has no frames\n");
}

TEST_F(ToolFaults, AnOutputThatIsAnInputIsRefusedAndKept) {
    const std::string kept = clip(0);
    writeFile(dir.file("f.y4m"), kept);
    writeFile(dir.file("other.y4m"), clip(100));
    // Passing an error_code keeps the link calls from throwing where links are not allowed. Its
    // value is not read; the exists check further down decides which link cases are added.
    std::error_code noLinks;
    fs::create_symlink(dir.file("f.y4m"), dir.file("symlink.y4m"), noLinks);
    fs::create_hard_link(dir.file("f.y4m"), dir.file("hardlink.y4m"), noLinks);
    const std::string f = dir.file("f.y4m");
    struct Case {
        std::vector<std::string> args;
        // Only whether this is set counts: it selects runToolFrom, which always redirects a file.
        std::optional<StandardInput> standardInput;  // f.y4m's bytes, when set
        std::string message;
    };
    std::vector<Case> cases = {
        {{"-", f}, StandardInput::Redirect, "the output '" + f + "' is the input file"},
        {{"--ppclip", "-", dir.file("other.y4m"), f}, StandardInput::Redirect, "the output '" + f + "' is the ppclip file"},
        {{f, f}, std::nullopt, "the output '" + f + "' is the input file"},
        {{"--ppclip", f, dir.file("other.y4m"), f}, std::nullopt, "the output '" + f + "' is the ppclip file"},
    };
    // Links, where the system lets the test make them.
    for (const char* link : {"symlink.y4m", "hardlink.y4m"}) {
        if (!fs::exists(dir.file(link))) continue;
        // The two paths differ as text but lead to one file, so comparing names would not be
        // enough to refuse these cases.
        cases.push_back({{dir.file(link), f}, std::nullopt, "the output '" + f + "' is the input file"});
        cases.push_back({{"-", dir.file(link)}, StandardInput::Redirect,
                         "the output '" + dir.file(link) + "' is the input file"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--quiet");
        // The redirection reads f.y4m itself, not a copy.
        const ToolResult result = c.standardInput ? runToolFrom(dir, args, f) : runTool(dir, args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "lisselmark: " + c.message + "\nTry 'lisselmark --help' for the options.\n");
        // Checked after each case, because merely opening the output for writing could already
        // empty the file, and the later cases need it whole.
        EXPECT_TRUE(readFile(f) == kept) << "the file was changed";
    }
}

// The expected length is the smaller of the frames present and the --frames value: 3 with 5
// present gives 3, 9 with 5 present gives 5. For a pipe the field is left out even though the
// input's own header says XLENGTH=5.
TEST_F(ToolFaults, TheOutputsLengthFieldSaysWhatItHolds) {
    const std::string headerLine = std::string(kHeaderLine) + " XLENGTH=5";
    const std::string input = clip(0, kFrames, headerLine);
    struct Case {
        std::vector<std::string> options;
        std::optional<StandardInput> standardInput;
        std::string header;
    };
    const std::string base = kHeaderLine;
    const Case cases[] = {
        {{}, std::nullopt, base + " XLENGTH=5"},
        {{"--frames", "3"}, std::nullopt, base + " XLENGTH=3"},
        {{"--frames", "9"}, std::nullopt, base + " XLENGTH=5"},
        {{"--frames", "3"}, StandardInput::Redirect, base + " XLENGTH=3"},
        // From a pipe the length cannot be known when the header is written.
        {{}, StandardInput::Pipe, base},
        {{"--frames", "3"}, StandardInput::Pipe, base},
    };
    writeFile(dir.file("in.y4m"), input);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        std::vector<std::string> args = c.options;
        args.push_back(c.standardInput ? "-" : dir.file("in.y4m"));
        args.push_back(dir.file("out.y4m"));
        const ToolResult result = c.standardInput ? runTool(dir, args, *c.standardInput, input) : runTool(dir, args);
        // Stops the test on a failure, since the header read next could then come from an earlier
        // case's output.
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string written = readFile(dir.file("out.y4m"));
        EXPECT_EQ(written.substr(0, written.find('\n')), c.header);
    }
    // A stream cut short has no length to pass on.
    writeFile(dir.file("cut.y4m"), input.substr(0, input.size() - 7));
    runTool(dir, {"--quiet", dir.file("cut.y4m"), dir.file("out.y4m")});
    const std::string written = readFile(dir.file("out.y4m"));
    // The fifth frame lacks 7 bytes while the input's header still claims 5, so that claim must
    // not be copied. The run's status is left unchecked here.
    EXPECT_EQ(written.substr(0, written.find('\n')), base);
}

TEST_F(ToolFaults, TheProgressLineEndsOnceAndCountsOneFrame) {
    const std::string one = clip(0, 1);
    writeFile(dir.file("in.y4m"), one);
    const ToolResult counted = runTool(dir, {"--progress", dir.file("in.y4m"), dir.file("out.y4m")});
    // Counts matches that do not overlap by stepping past each one. The text must not be empty, or
    // the position would never advance.
    const auto lines = [](const std::string& err, const std::string& text) {
        int count = 0;
        for (std::size_t at = 0; (at = err.find(text, at)) != std::string::npos; at += text.size()) ++count;
        return count;
    };
    EXPECT_EQ(lines(counted.err, "lisselmark: 1/1 frame"), 1) << counted.err;
    // "1/1 frame" is also found inside "1/1 frames", so the count above cannot rule out the plural
    // by itself.
    EXPECT_EQ(lines(counted.err, "frames"), 0) << counted.err;
    EXPECT_EQ(counted.err.back(), '\n');
    // A pipe's length is not known, so the line shows "1 frame" without a total.
    const ToolResult piped = runTool(dir, {"--progress", "-", dir.file("out.y4m")}, StandardInput::Pipe, one);
    EXPECT_EQ(lines(piped.err, "lisselmark: 1 frame"), 1) << piped.err;
    EXPECT_EQ(lines(piped.err, "frames"), 0) << piped.err;
}

TEST_F(ToolFaults, VideoToATerminalIsRefused) {
    const PseudoTerminal terminal;
    if (terminal.path().empty()) GTEST_SKIP() << "the system gives no pseudo-terminal";
    writeFile(dir.file("in.y4m"), clip(0));
    // runTool sends standard output to a file, so the child is started directly here with the
    // terminal as its output.
    std::vector<std::string> command = toolCommand();
    command.insert(command.end(), {dir.file("in.y4m"), "-"});
    ChildStreams streams;
    streams.output = terminal.path();
    streams.error = dir.file("stderr");
    EXPECT_EQ(runChildProcess(command, streams), 2);
    EXPECT_EQ(readFile(dir.file("stderr")),
              "lisselmark: refusing to write video to a terminal; redirect the output or name a file\n"
              "Try 'lisselmark --help' for the options.\n");
}

// Each cause of a failure that --help lists, with the status it gives. Out
// of memory and a refused terminal have tests of their own.
TEST_F(ToolFaults, EveryExitStatusListedComesFromItsCause) {
    const std::string in = dir.file("in.y4m");
    const std::string out = dir.file("out.y4m");
    writeFile(in, clip(0));
    writeFile(dir.file("short.y4m"), clip(0, 2));
    writeFile(dir.file("empty-pp.y4m"), clip(0, 0));
    writeFile(dir.file("broken.y4m"), clip(0) + "xyz");
    struct Case {
        const char* cause;
        std::vector<std::string> args;
        int status;
    };
    // Status 1 means that the work could not be done, 2 that the usage or a stream was bad. A
    // ppclip of 2 frames against an input of 5 gives 1, but one of 0 frames gives 2, although its
    // length differs too.
    const Case cases[] = {
        {"done", {in, out}, 0},
        {"the filter refused its arguments", {"--diameter", "4", in, out}, 1},
        {"a --ppclip clip of another length", {"--ppclip", dir.file("short.y4m"), in, out}, 1},
        {"the output cannot be created", {in, dir.file("no-such-folder/out.y4m")}, 1},
        {"an unknown option", {"--radius", "3", in, out}, 2},
        {"a bad value", {"--threads", "0", in, out}, 2},
        {"a missing input", {dir.file("missing.y4m"), out}, 2},
        {"an output that is one of the inputs", {in, in}, 2},
        {"an input that is not a whole stream", {dir.file("broken.y4m"), out}, 2},
        {"a --ppclip without frames", {"--ppclip", dir.file("empty-pp.y4m"), in, out}, 2},
    };
    const std::string help = runTool(dir, {"--help"}).out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        EXPECT_EQ(runTool(dir, c.args).status, c.status);
    }
    // These are pieces of single lines of the help text, so rewording or rewrapping it has to be
    // followed here.
    for (const char* listed : {"  0  done", "  1  the filter refused its arguments (a --ppclip clip of another length",
                               "out of memory", "the output cannot be", "the filter library cannot be found",
                               "  2  bad usage: an unknown option or bad value, a missing or unreadable",
                               "an output that is one of the inputs, video to a terminal",
                               "stream (malformed, truncated, or a --ppclip without frames)"}) {
        EXPECT_NE(help.find(listed), std::string::npos) << listed;
    }

    // A tool copied away from its library says where it looked.
    const std::string alone = dir.file(fs::u8path(LISSELMARK_TOOL_PATH).filename().u8string());
    fs::copy_file(fs::u8path(LISSELMARK_TOOL_PATH), fs::u8path(alone));
    std::vector<std::string> command = toolCommand();
    // toolCommand puts the tool's path last, after the words of any emulator, so replacing the
    // last word keeps the emulator.
    command.back() = alone;
    command.insert(command.end(), {in, out});
    ChildStreams streams;
    streams.output = dir.file("stdout");
    streams.error = dir.file("stderr");
    EXPECT_EQ(runChildProcess(command, streams), 1);
    const std::string message = readFile(dir.file("stderr"), std::ios::in);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(message.rfind("lisselmark: cannot find the filter library ", 0), 0u) << message;
    EXPECT_NE(message.find(dir.file("")), std::string::npos) << "the places looked at are not named: " << message;
}

}  // namespace
}  // namespace lisselmark::cli::test
