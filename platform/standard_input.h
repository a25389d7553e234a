#ifndef LISSELMARK_PLATFORM_STANDARD_INPUT_H
#define LISSELMARK_PLATFORM_STANDARD_INPUT_H

namespace lisselmark {

// Whether standard input was redirected from a folder, which opens but
// cannot be read.
bool standardInputIsFolder();

}  // namespace lisselmark

#endif
