#include "platform/standard_streams.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lisselmark {

#ifdef _WIN32

void setBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

#else

void setBinaryStandardStreams() {}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

#endif

}  // namespace lisselmark
