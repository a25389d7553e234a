// Which regular file a path or a standard stream is, however it was reached
// (a symbolic or hard link, a shell redirection), so that the tool can refuse
// to write over a file it is reading.
#ifndef LISSELMARK_PLATFORM_FILE_IDENTITY_H
#define LISSELMARK_PLATFORM_FILE_IDENTITY_H

#include <cstdint>
#include <optional>
#include <string>

namespace lisselmark {

struct FileIdentity {
    std::uint64_t device = 0;  // the volume
    std::uint64_t index = 0;   // the file within it
    bool operator==(const FileIdentity& other) const { return device == other.device && index == other.index; }
};

// The regular file at `path` (UTF-8); nothing when there is none, or it is a
// folder, pipe or device, whose bytes writing cannot destroy.
std::optional<FileIdentity> regularFileIdentity(const std::string& path);

// The regular file that standard input reads or standard output writes, if
// it is one.
std::optional<FileIdentity> standardInputFileIdentity();
std::optional<FileIdentity> standardOutputFileIdentity();

}  // namespace lisselmark

#endif
