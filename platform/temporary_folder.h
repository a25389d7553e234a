// A fresh folder under the system's temporary folder, removed with everything
// in it (for tests and scratch work).
#ifndef LISSELMARK_PLATFORM_TEMPORARY_FOLDER_H
#define LISSELMARK_PLATFORM_TEMPORARY_FOLDER_H

#include <filesystem>
#include <string>

namespace lisselmark {

class TemporaryFolder {
public:
    // Named `prefix` and a random suffix; throws std::filesystem::filesystem_error
    // or std::runtime_error when no folder can be made.
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace lisselmark

#endif
