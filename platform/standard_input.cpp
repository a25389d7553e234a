#include "platform/standard_input.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lisselmark {

#ifdef _WIN32

bool standardInputIsFolder() {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(GetStdHandle(STD_INPUT_HANDLE), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows names no path for the standard input's pipe.
bool standardInputIsStreamAt(const std::string&) { return false; }

#else

bool standardInputIsFolder() {
    struct stat status {};
    return fstat(STDIN_FILENO, &status) == 0 && S_ISDIR(status.st_mode);
}

bool standardInputIsStreamAt(const std::string& path) {
    struct stat input {}, named {};
    if (fstat(STDIN_FILENO, &input) != 0 || S_ISREG(input.st_mode)) return false;
    // stat() does not open, so a FIFO with no writer does not block here.
    return stat(path.c_str(), &named) == 0 && named.st_dev == input.st_dev && named.st_ino == input.st_ino;
}

#endif

}  // namespace lisselmark
