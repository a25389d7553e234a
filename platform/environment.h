// The process's environment variables.
#ifndef LISSELMARK_PLATFORM_ENVIRONMENT_H
#define LISSELMARK_PLATFORM_ENVIRONMENT_H

#include <optional>
#include <string>

namespace lisselmark {

// Sets `name` to `value`, or removes it when there is no value.
void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

}  // namespace lisselmark

#endif
