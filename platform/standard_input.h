#ifndef LISSELMARK_PLATFORM_STANDARD_INPUT_H
#define LISSELMARK_PLATFORM_STANDARD_INPUT_H

#include <string>

namespace lisselmark {

// Whether standard input was redirected from a folder, which opens but
// cannot be read.
bool standardInputIsFolder();

// Whether `path` names the very pipe, FIFO or device that standard input
// reads (as /dev/stdin does), so that reading both would share its bytes.
// False for regular files, which two readers can read side by side.
bool standardInputIsStreamAt(const std::string& path);

}  // namespace lisselmark

#endif
