/*
 * Derives the paths where the plugin library may lie from the executable's path, then picks the
 * first that is a regular file.
 */
#include "plugin_location.h"

#include <filesystem>
#include <system_error>

#include "platform/dynamic_library.h"

namespace lisselmark::cli {

namespace fs = std::filesystem;

std::vector<std::string> pluginCandidates(const std::string& executablePath) {
    std::vector<std::string> candidates;
    // Without an executable path the list stays empty, and findPlugin then returns an empty
    // string.
    if (!executablePath.empty()) {
        // Paths are UTF-8, as the system's executablePath() gives them.
        const fs::path folder = fs::u8path(executablePath).parent_path();
        candidates.push_back((folder / pluginFileName()).u8string());
        candidates.push_back((folder.parent_path() / "lib" / pluginFileName()).u8string());
    }
    return candidates;
}

std::string findPlugin(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code error;
        // With the error_code overload, a path that cannot be examined counts as no match instead
        // of throwing.
        if (fs::is_regular_file(fs::u8path(candidate), error)) return candidate;
    }
    return {};
}

std::string pluginFileName() { return sharedLibraryFileName("lisselmark"); }

}  // namespace lisselmark::cli
