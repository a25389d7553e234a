// The process's standard streams: byte-exact transfer and terminal detection.
#ifndef LISSELMARK_PLATFORM_STANDARD_STREAMS_H
#define LISSELMARK_PLATFORM_STANDARD_STREAMS_H

namespace lisselmark {

// Standard input and output carry bytes unchanged (Windows would otherwise
// translate line ends and stop reading at a Ctrl-Z byte).
void setBinaryStandardStreams();

// Whether standard error is a terminal (for drawing a progress line).
bool standardErrorIsTerminal();
// Whether standard output is a terminal (which binary video would garble).
bool standardOutputIsTerminal();

// While it lives, the console (where there is one) shows the program's UTF-8
// messages as text: a Windows console would read them in its own code page,
// so a path outside ASCII came out garbled. The console's code page is put
// back afterwards. Nothing to do elsewhere.
class Utf8ConsoleOutput {
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

private:
    [[maybe_unused]] unsigned previousCodePage_ = 0;  // 0: left as it was (unused off Windows)
};

}  // namespace lisselmark

#endif
