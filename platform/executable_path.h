// Where the running program's file is.
#ifndef LISSELMARK_PLATFORM_EXECUTABLE_PATH_H
#define LISSELMARK_PLATFORM_EXECUTABLE_PATH_H

#include <string>

namespace lisselmark {

// The running executable's path in UTF-8, from the system; empty when unknown.
std::string executablePath();

}  // namespace lisselmark

#endif
