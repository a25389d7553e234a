// The program's arguments as UTF-8 text.
#ifndef LISSELMARK_PLATFORM_COMMAND_LINE_H
#define LISSELMARK_PLATFORM_COMMAND_LINE_H

#include <string>
#include <vector>

namespace lisselmark {

// The arguments after the program's name, in UTF-8. Windows hands main()
// its arguments in the system's code page, which cannot hold every file
// name: there they are read from the wide command line instead.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace lisselmark

#endif
