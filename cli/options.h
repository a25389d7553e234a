// Command-line options of the lisselmark tool.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lisselmark::cli {

// The filter's arguments as given; what is absent is not passed to the
// filter, so its own defaults and per-plane inheritance apply.
struct FilterArguments {
    std::optional<std::vector<std::int64_t>> diameter;
    std::optional<std::vector<double>> sdev;
    std::optional<std::vector<double>> idev;
    std::optional<std::vector<double>> cs;
    std::optional<std::int64_t> d2;
    std::optional<std::int64_t> kerns;
    std::optional<std::int64_t> kerni;
    std::optional<std::int64_t> restype;
    std::optional<std::vector<std::int64_t>> planes;
};

struct Options {
    FilterArguments filter;
    std::optional<std::string> ppclip;  // path of the pre-processed clip
    int threads = 0;                    // 0: all cores
    std::optional<int> frames;          // stop after this many frames
    bool progress = false;              // show progress even when stderr is no terminal
    bool quiet = false;                 // never show progress
    bool help = false;
    bool version = false;
    std::string input;   // "-" for standard input
    std::string output;  // "-" for standard output
};

// A command line that cannot be run; the tool prints it and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kMaxThreads = 1024;

// Parses the arguments after the program name. Throws UsageError.
Options parseOptions(const std::vector<std::string>& args);

// The --help text; `cores` is what "all cores" means on this machine.
std::string helpText(int cores);

// The --version text: "lisselmark <version>" and a newline.
std::string versionText();

}  // namespace lisselmark::cli
