/*
 * Creates named pipes that only their owner can read and write, and reports none on Windows.
 */
#include "platform/fifo.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace lisselmark {

#ifdef _WIN32

bool systemHasFifos() { return false; }
bool createFifo(const std::string&) { return false; }

#else

bool systemHasFifos() { return true; }
bool createFifo(const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }

#endif

}  // namespace lisselmark
