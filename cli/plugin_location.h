// Where the tool finds the filter's plugin library.
#pragma once

#include <string>
#include <vector>

namespace lisselmark::cli {

// The places looked at, in order: the executable's own folder (as a wheel
// and the Windows zip lay them out), then lib/ beside the executable's
// folder (an installed prefix). Nothing else: a path fixed at build time
// would let an installed tool load whatever later lands there.
std::vector<std::string> pluginCandidates(const std::string& executablePath);

// The first candidate that exists; empty when none does.
std::string findPlugin(const std::vector<std::string>& candidates);

// The filter library's file name on this system (liblisselmark.so, lisselmark.dll).
std::string pluginFileName();

}  // namespace lisselmark::cli
