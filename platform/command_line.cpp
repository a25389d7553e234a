/*
 * Lists the program's arguments without its name. Windows splits the process's wide command line
 * again and converts each piece, falling back to argv if the split fails; elsewhere argv is copied
 * unchanged.
 */
#include "platform/command_line.h"

#ifdef _WIN32
#include "platform/windows_text.h"

#include <windows.h>
#include <shellapi.h>
#endif

namespace lisselmark {

#ifdef _WIN32

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8FromWide(wide[i]));
    // The strings were copied above, so the array can go.
    LocalFree(wide);
    return arguments;
}

#else

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif

}  // namespace lisselmark
