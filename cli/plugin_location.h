// Where the tool finds the filter's plugin library.
#pragma once

#include <string>
#include <vector>

namespace lisselmark::cli {

// The places looked at, in order: beside the executable's folder in lib/,
// in the executable's own folder, then the path the build put in, if any.
std::vector<std::string> pluginCandidates(const std::string& executablePath, const std::string& builtInPath);

// The first candidate that exists; empty when none does.
std::string findPlugin(const std::vector<std::string>& candidates);

// The filter library's file name on this system (liblisselmark.so, lisselmark.dll).
std::string pluginFileName();

}  // namespace lisselmark::cli
