/*
 * Reduces a path or a standard stream to a pair of numbers, volume and file, which two names of
 * the same file share. Each platform has its own identityOf, which turns away whatever is not a
 * regular file; the public functions only fetch the handle or status it judges. A failure on the
 * way ends as nullopt, so a caller cannot tell a missing file from a pipe.
 */
#include "platform/file_identity.h"

#ifdef _WIN32
#include "platform/windows_text.h"

#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lisselmark {

#ifdef _WIN32

namespace {

std::optional<FileIdentity> identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    // The type is checked first, so a pipe or console is turned away before its file information
    // is asked for.
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // The index arrives in two 32-bit halves: high 1 and low 2 give 0x100000002. The high half is
    // widened first, since a 32-bit value cannot be shifted by 32.
    return FileIdentity{information.dwVolumeSerialNumber,
                        (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> regularFileIdentity(const std::string& path) {
    // No access asked for: only the file's information is read, and other
    // programs may have it open in any way.
    HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = identityOf(file);
    // Closed because this function opened it; the standard handles belong to the process and stay
    // open.
    CloseHandle(file);
    return identity;
}

std::optional<FileIdentity> standardInputFileIdentity() { return identityOf(GetStdHandle(STD_INPUT_HANDLE)); }
std::optional<FileIdentity> standardOutputFileIdentity() { return identityOf(GetStdHandle(STD_OUTPUT_HANDLE)); }

#else

namespace {

std::optional<FileIdentity> identityOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> identityOfDescriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return std::nullopt;
    return identityOf(status);
}

}  // namespace

std::optional<FileIdentity> regularFileIdentity(const std::string& path) {
    // stat() follows links and does not open: a FIFO without a writer does
    // not block here.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> standardInputFileIdentity() { return identityOfDescriptor(STDIN_FILENO); }
std::optional<FileIdentity> standardOutputFileIdentity() { return identityOfDescriptor(STDOUT_FILENO); }

#endif

}  // namespace lisselmark
