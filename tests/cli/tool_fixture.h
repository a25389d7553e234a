// Running the built lisselmark executable, and the filter directly through the
// built-in host for comparison.
#pragma once

#include "lisselmark/host/host.h"
#include "y4m/reader.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lisselmark::cli::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the trailing X characters in place, so the pattern has to be a
        // writable string and path_ is taken from it only after the call. If the call fails, the
        // constructor throws, the destructor does not run, and there is no folder to remove.
        std::string pattern = (fs::temp_directory_path() / "lisselmark-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The overload with an error code reports a failed removal there instead of throwing,
        // which would end the program if it left a destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would own the same folder, and the first of the two to be destroyed would delete it
    // under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Replaces what the file held. The stream is a temporary, so it is flushed and closed at the end
// of the statement, before a child process or readFile opens the same path.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the whole file unchanged, without line end conversion. A file that does not exist gives
// an empty string.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Makes one shell word of any text. Between single quotes the shell takes everything literally
// except a single quote, so each of those closes the quoting, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ToolResult {
    // Stays -1 when there is no exit code to report.
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the tool with `args`. With `pipedInput`, those bytes reach its
// standard input through a pipe, so it cannot seek there.
inline ToolResult runTool(const TempDir& dir, const std::vector<std::string>& args,
                          const std::string* pipedInput = nullptr) {
    std::string command = shellQuote(LISSELMARK_TOOL_PATH);
    for (const std::string& arg : args) command += " " + shellQuote(arg);
    // Both outputs go to fixed names in the folder, so a second run in the same TempDir overwrites
    // those of the first.
    command += " > " + shellQuote(dir.file("stdout")) + " 2> " + shellQuote(dir.file("stderr"));
    if (pipedInput) {
        writeFile(dir.file("stdin"), *pipedInput);
        // The tool stands last in the pipeline, so the shell reports its exit status and not that
        // of cat, and the redirections already in the command still apply to the tool alone.
        command = "cat " + shellQuote(dir.file("stdin")) + " | " + command;
    } else {
        // Without this the tool would inherit the standard input of the test program and could
        // wait on a terminal.
        command += " < /dev/null";
    }
    const int wait = std::system(command.c_str());
    ToolResult result;
    // std::system returns an encoded wait status, not the exit code. If the shell did not exit
    // normally, or could not be started, the result is -1.
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = readFile(dir.file("stdout"));
    result.err = readFile(dir.file("stderr"));
    return result;
}

// A parsed stream: its header and frames.
struct Stream {
    y4m::StreamHeader header;
    std::vector<y4m::Frame> frames;
};

inline Stream parse(const std::string& bytes) {
    std::istringstream in(bytes);
    y4m::Reader reader(in);
    Stream stream{reader.header(), {}};
    // This one object is filled again for each picture. push_back copies it, so the stored frames
    // do not share its bytes.
    y4m::Frame frame;
    while (reader.readFrame(frame)) stream.frames.push_back(frame);
    return stream;
}

// The filter run directly through the built-in host on the same pictures.
class DirectFilter {
public:
    // The plugin must be in the core before accepts or run can invoke the filter by name.
    DirectFilter() { core_.loadPlugin(LISSELMARK_PLUGIN_PATH); }

    host::Core& core() { return core_; }

    // Turns a parsed stream into a clip of the host. File pictures are packed without gaps, while
    // rows of a host frame lie a stride apart, so the pictures are copied row by row.
    host::Clip clipOf(const Stream& stream) {
        const auto& cs = stream.header.colourSpace;
        const host::Format& format =
            core_.format(cs.isMono() ? host::ColorFamily::Gray : host::ColorFamily::YUV, host::SampleType::Integer,
                         cs.bitsPerSample, cs.subSamplingW, cs.subSamplingH);
        std::vector<host::Frame> frames;
        for (const y4m::Frame& picture : stream.frames) {
            host::Frame frame = core_.newFrame(format, stream.header.width, stream.header.height);
            for (int p = 0; p < stream.header.numPlanes(); ++p) {
                // The length of a row in bytes, without padding. For an 8-bit 4:2:0 picture 320
                // wide it is 320 in plane 0 and 160 in the other two.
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

    // Whether the filter takes these arguments for this clip.
    bool accepts(const Stream& stream, host::Map args) {
        // The map was passed by value, so adding the clip leaves the caller's arguments as they
        // were and they can be used again.
        args.setClip("clip", clipOf(stream));
        return !core_.invoke("lisselmark", "Lisselmark", args).hasError();
    }

    // Filters `stream` with `args` (clip and ppclip are added); returns the
    // output frames packed as the file lays them out, or the filter's error.
    std::vector<y4m::Frame> run(const Stream& stream, host::Map args, const Stream* ppclip = nullptr) {
        args.setClip("clip", clipOf(stream));
        if (ppclip) args.setClip("ppclip", clipOf(*ppclip));
        host::Map result = core_.invoke("lisselmark", "Lisselmark", args);
        // A refusal by the filter reaches the test as an exception carrying the filter's own
        // message.
        if (result.hasError()) throw std::runtime_error(*result.error());
        const host::Clip filtered = result.getClip("clip");
        std::vector<y4m::Frame> out;
        for (int n = 0; n < filtered.numFrames(); ++n) {
            const host::Frame frame = filtered.getFrame(n);
            y4m::Frame picture;
            // Sizes are taken from the input's header, not from the filtered frame, so this relies
            // on the filter keeping the format and dimensions.
            for (int p = 0; p < stream.header.numPlanes(); ++p) {
                const std::size_t row = static_cast<std::size_t>(stream.header.planeWidth(p)) *
                                        static_cast<std::size_t>(stream.header.bytesPerSample());
                for (int y = 0; y < stream.header.planeHeight(p); ++y) {
                    const std::uint8_t* line = frame.readPtr(p) + static_cast<std::ptrdiff_t>(y) * frame.stride(p);
                    // Appends the samples and leaves out the padding at the end of the stride.
                    // Going plane by plane and row by row gives the packed order of the file. The
                    // frame's params stay empty.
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
    // Planes are stored one after another, so a plane is the range of planeBytes(p) bytes from
    // planeOffset(p). The plane p must exist in the header's format.
    const auto begin = frame.data.begin() + static_cast<std::ptrdiff_t>(header.planeOffset(p));
    return {begin, begin + static_cast<std::ptrdiff_t>(header.planeBytes(p))};
}

}  // namespace lisselmark::cli::testing
