// A pseudo-terminal, for tests of what a program does when its output is a
// terminal.
#ifndef LISSELMARK_PLATFORM_PSEUDO_TERMINAL_H
#define LISSELMARK_PLATFORM_PSEUDO_TERMINAL_H

#include <string>

namespace lisselmark {

class PseudoTerminal {
public:
    // Opens one; path() is empty where the system has none to give.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The terminal's own end, which a program opens as its terminal.
    const std::string& path() const { return path_; }

private:
    int controller_ = -1;
    std::string path_;
};

}  // namespace lisselmark

#endif
