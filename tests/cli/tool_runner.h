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

// Runs the tool with `args`. With `pipedInput`, those bytes reach its
// standard input through a pipe, so it cannot seek there.
inline ToolResult runTool(const TempDir& dir, const std::vector<std::string>& args,
                          const std::string* pipedInput = nullptr) {
    std::string command = shellQuote(LISSELMARK_TOOL_PATH);
    for (const std::string& arg : args) command += " " + shellQuote(arg);
    command += " > " + shellQuote(dir.file("stdout")) + " 2> " + shellQuote(dir.file("stderr"));
    if (pipedInput) {
        writeFile(dir.file("stdin"), *pipedInput);
        command = "cat " + shellQuote(dir.file("stdin")) + " | " + command;
    } else {
        command += " < /dev/null";
    }
    const int wait = std::system(command.c_str());
    ToolResult result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = readFile(dir.file("stdout"));
    result.err = readFile(dir.file("stderr"));
    return result;
}

}  // namespace lisselmark::cli::test
