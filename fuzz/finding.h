// How a fuzzer reports what it found.
#ifndef LISSELMARK_FUZZ_FINDING_H
#define LISSELMARK_FUZZ_FINDING_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lisselmark::fuzz {

// Prints the finding and aborts, which libFuzzer records as a crash and keeps
// the input that caused it.
[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace lisselmark::fuzz

#endif
