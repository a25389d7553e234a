// Running the built lisselmark executable in a folder of its own.
#pragma once

#include "temp_dir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lisselmark::cli::test {

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ToolResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// What the tool's standard input is.
enum class StandardInput {
    Nothing,   // /dev/null
    Pipe,      // the bytes through a pipe, so that it cannot seek
    Redirect,  // a file of the bytes, as "< file" gives it: seekable
};

namespace detail {

inline ToolResult runShell(const TempDir& dir, const std::vector<std::string>& args, const std::string& before,
                           const std::string& after) {
    std::string command = before + shellQuote(LISSELMARK_TOOL_PATH);
    for (const std::string& arg : args) command += " " + shellQuote(arg);
    command += " > " + shellQuote(dir.file("stdout")) + " 2> " + shellQuote(dir.file("stderr")) + after;
    const int wait = std::system(command.c_str());
    ToolResult result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = readFile(dir.file("stdout"));
    result.err = readFile(dir.file("stderr"));
    return result;
}

}  // namespace detail

// Runs the tool with `args`, its standard input redirected from `path`.
inline ToolResult runToolFrom(const TempDir& dir, const std::vector<std::string>& args, const std::string& path) {
    return detail::runShell(dir, args, "", " < " + shellQuote(path));
}

inline ToolResult runTool(const TempDir& dir, const std::vector<std::string>& args, StandardInput input,
                          const std::string& bytes = {}) {
    if (input == StandardInput::Nothing) return runToolFrom(dir, args, "/dev/null");
    writeFile(dir.file("stdin"), bytes);
    if (input == StandardInput::Redirect) return runToolFrom(dir, args, dir.file("stdin"));
    return detail::runShell(dir, args, "cat " + shellQuote(dir.file("stdin")) + " | ", "");
}

// Runs the tool with `args`. With `pipedInput`, those bytes reach its
// standard input through a pipe, so it cannot seek there.
inline ToolResult runTool(const TempDir& dir, const std::vector<std::string>& args,
                          const std::string* pipedInput = nullptr) {
    return pipedInput ? runTool(dir, args, StandardInput::Pipe, *pipedInput)
                      : runTool(dir, args, StandardInput::Nothing);
}

}  // namespace lisselmark::cli::test
