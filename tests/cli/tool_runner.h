// Running the built lisselmark executable in a folder of its own.
#pragma once

#include "temp_dir.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace lisselmark::cli::test {

struct ToolResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// What the tool's standard input is.
enum class StandardInput {
    Nothing,   // the null device
    Pipe,      // the bytes through a pipe, so that it cannot seek
    Redirect,  // a file of the bytes, as "< file" gives it: seekable
};

// The words that start the tool: the emulator of a cross build, if the tool
// needs one ('|'-separated in LISSELMARK_TOOL_LAUNCHER), then the tool itself.
inline std::vector<std::string> toolCommand() {
    std::vector<std::string> command;
    const std::string launcher = LISSELMARK_TOOL_LAUNCHER;
    for (std::size_t start = 0; start < launcher.size();) {
        const std::size_t end = std::min(launcher.find('|', start), launcher.size());
        if (end > start) command.push_back(launcher.substr(start, end - start));
        start = end + 1;
    }
    command.push_back(LISSELMARK_TOOL_PATH);
    return command;
}

namespace detail {

inline ToolResult run(const TempDir& dir, const std::vector<std::string>& args, ChildStreams streams) {
    std::vector<std::string> command = toolCommand();
    command.insert(command.end(), args.begin(), args.end());
    streams.output = dir.file("stdout");
    streams.error = dir.file("stderr");
    ToolResult result;
    // Now and then an emulator fails to start a program at all: no status,
    // not a byte written. Such a run goes once more; a tool that fails so
    // itself fails again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        result.status = runChildProcess(command, streams);
        result.out = readFile(dir.file("stdout"));
        // Messages are text, with the system's line ends (CR LF on Windows).
        result.err = readFile(dir.file("stderr"), std::ios::in);
        if (result.status != -1 || !result.out.empty() || !result.err.empty()) break;
    }
    return result;
}

}  // namespace detail

// Runs the tool with `args`, its standard input redirected from `path`.
inline ToolResult runToolFrom(const TempDir& dir, const std::vector<std::string>& args, const std::string& path) {
    ChildStreams streams;
    streams.input = path;
    return detail::run(dir, args, streams);
}

inline ToolResult runTool(const TempDir& dir, const std::vector<std::string>& args, StandardInput input,
                          const std::string& bytes = {}) {
    if (input == StandardInput::Nothing) return detail::run(dir, args, ChildStreams());
    writeFile(dir.file("stdin"), bytes);
    ChildStreams streams;
    streams.input = dir.file("stdin");
    streams.inputThroughPipe = input == StandardInput::Pipe;
    return detail::run(dir, args, streams);
}

// Runs the tool with `args`. With `pipedInput`, those bytes reach its
// standard input through a pipe, so it cannot seek there.
inline ToolResult runTool(const TempDir& dir, const std::vector<std::string>& args,
                          const std::string* pipedInput = nullptr) {
    return pipedInput ? runTool(dir, args, StandardInput::Pipe, *pipedInput)
                      : runTool(dir, args, StandardInput::Nothing);
}

}  // namespace lisselmark::cli::test
