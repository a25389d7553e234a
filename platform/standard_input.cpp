#include "platform/standard_input.h"

#include <sys/stat.h>
#include <unistd.h>

namespace lisselmark {

bool standardInputIsFolder() {
    struct stat status {};
    return fstat(STDIN_FILENO, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace lisselmark
