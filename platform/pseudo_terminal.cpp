/*
 * Keeps the controlling end of a pseudo-terminal open for the object's lifetime; on Windows it
 * opens nothing.
 */
#include "platform/pseudo_terminal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace lisselmark {

#ifdef _WIN32

PseudoTerminal::PseudoTerminal() = default;
PseudoTerminal::~PseudoTerminal() = default;

#else

PseudoTerminal::PseudoTerminal() : controller_(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (controller_ < 0) return;
    // The other end can be opened only after both calls succeed; otherwise path_ stays empty.
    const char* name = grantpt(controller_) == 0 && unlockpt(controller_) == 0 ? ptsname(controller_) : nullptr;
    if (name) path_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    if (controller_ >= 0) close(controller_);
}

#endif

}  // namespace lisselmark
