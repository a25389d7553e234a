#include "plugin_location.h"

#include <filesystem>
#include <system_error>

namespace lisselmark::cli {

namespace fs = std::filesystem;

namespace {
constexpr const char kLibraryName[] = "liblisselmark.so";
}

std::vector<std::string> pluginCandidates(const std::string& executablePath, const std::string& builtInPath) {
    std::vector<std::string> candidates;
    if (!executablePath.empty()) {
        const fs::path folder = fs::path(executablePath).parent_path();
        candidates.push_back((folder.parent_path() / "lib" / kLibraryName).string());
        candidates.push_back((folder / kLibraryName).string());
    }
    if (!builtInPath.empty()) candidates.push_back(builtInPath);
    return candidates;
}

std::string findPlugin(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

std::string executablePath() {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace lisselmark::cli
