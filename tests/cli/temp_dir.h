// A scratch folder for a test, and reading and writing its files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/temporary_folder.h"

namespace lisselmark::cli::test {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir() : folder_("lisselmark-cli") {}

    // Names and paths are UTF-8, as the tool takes them.
    std::string file(const std::string& name) const { return (folder_.path() / fs::u8path(name)).u8string(); }

private:
    TemporaryFolder folder_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(fs::u8path(path), std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path, std::ios::openmode mode = std::ios::binary) {
    std::ifstream in(fs::u8path(path), mode);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace lisselmark::cli::test
