// The process's standard streams: byte-exact transfer and terminal detection.
#ifndef LISSELMARK_PLATFORM_STANDARD_STREAMS_H
#define LISSELMARK_PLATFORM_STANDARD_STREAMS_H

namespace lisselmark {

// Standard input and output carry bytes unchanged (Windows would otherwise
// translate line ends and stop reading at a Ctrl-Z byte).
void setBinaryStandardStreams();

// Whether standard error is a terminal (for drawing a progress line).
bool standardErrorIsTerminal();

}  // namespace lisselmark

#endif
