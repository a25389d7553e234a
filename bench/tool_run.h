// Running the lisselmark tool as a program from the benchmark rows.
#ifndef LISSELMARK_BENCH_TOOL_RUN_H
#define LISSELMARK_BENCH_TOOL_RUN_H

#include <string>
#include <vector>

namespace lisselmark::bench {

struct ToolLaunch {
    std::string pipedInput;                // a file that reaches the tool's standard input through a pipe
    std::vector<std::string> environment;  // "NAME=VALUE" set for the tool over this program's environment
    bool watchMemory = true;               // read its peak memory while it runs
    // Run it on every processor of the machine, whichever this program is
    // bound to (taskset), as a user runs it: its reading and writing then
    // overlap with its filtering as they do on their machines.
    bool anyProcessor = false;
};

struct ToolRun {
    bool ok = false;       // ran and exited with status 0
    double peakMiB = 0.0;  // with watchMemory
    double seconds = 0.0;  // from its start to its end
};

ToolRun runTool(const std::string& tool, const std::vector<std::string>& args, const ToolLaunch& launch = {});

}  // namespace lisselmark::bench

#endif
