// Running another program with its standard streams on files (for tests).
#ifndef LISSELMARK_PLATFORM_CHILD_PROCESS_H
#define LISSELMARK_PLATFORM_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace lisselmark {

struct ChildStreams {
    std::string input;              // file for standard input; empty: none
    bool inputThroughPipe = false;  // the input's bytes reach the child through a pipe, which cannot seek
    std::string output;             // file for standard output
    std::string error;              // file for standard error
};

// Runs `command` (the program, then its arguments, in UTF-8) and waits for it.
// Returns its exit status, or -1 when it could not start or did not exit on
// its own.
int runChildProcess(const std::vector<std::string>& command, const ChildStreams& streams);

}  // namespace lisselmark

#endif
