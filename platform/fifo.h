// Named pipes in the file system (for tests of inputs that cannot seek).
#ifndef LISSELMARK_PLATFORM_FIFO_H
#define LISSELMARK_PLATFORM_FIFO_H

#include <string>

namespace lisselmark {

// Whether this system has FIFOs in its file system (Windows has not).
bool systemHasFifos();

// Makes a FIFO at `path`; false when it cannot, or the system has none.
bool createFifo(const std::string& path);

}  // namespace lisselmark

#endif
