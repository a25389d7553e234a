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

#else

bool standardInputIsFolder() {
    struct stat status {};
    return fstat(STDIN_FILENO, &status) == 0 && S_ISDIR(status.st_mode);
}

#endif

}  // namespace lisselmark
