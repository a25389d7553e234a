/*
 * Adjusts the standard streams on Windows, where they need it, and asks the system whether they
 * are terminals; elsewhere only the terminal checks do any work.
 */
#include "platform/standard_streams.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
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
bool standardOutputIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

Utf8ConsoleOutput::Utf8ConsoleOutput() {
    const UINT current = GetConsoleOutputCP();  // 0 without a console
    // Remembered only if the switch succeeded, so the destructor undoes just its own change: 850
    // becomes UTF-8 and then 850 again, while a nested object finds UTF-8 and keeps 0.
    if (current != 0 && current != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) previousCodePage_ = current;
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
    if (previousCodePage_ != 0) SetConsoleOutputCP(previousCodePage_);
}

#else

void setBinaryStandardStreams() {}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }
bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

#endif

}  // namespace lisselmark
