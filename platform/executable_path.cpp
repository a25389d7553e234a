/*
 * Asks the operating system for the running program's path, and returns an empty string if that
 * fails.
 */
#include "platform/executable_path.h"

#if defined(_WIN32)
#include "platform/windows_text.h"

#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>

#include <vector>
#else
#include <filesystem>
#include <system_error>
#endif

namespace lisselmark {

#if defined(_WIN32)

std::string executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A full buffer means the path may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return utf8FromWide(path);
        }
        // The buffer doubles from MAX_PATH, 260 characters, to 520 and on up to 33280; if even
        // that is filled, the search gives up.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

#elif defined(__APPLE__)

std::string executablePath() {
    uint32_t size = 0;
    // This call has no buffer and only stores the needed size.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> path(size + 1, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
    // Built from the pointer, the string ends at the first null and leaves out the spare bytes.
    return std::string(path.data());
}

#else

std::string executablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

#endif

}  // namespace lisselmark
