// How a run of the tool fails, beyond the usage and stream errors.
#pragma once

#include <stdexcept>

namespace lisselmark::cli {

// The filter refused its arguments or failed a frame; what() is the
// filter's message, shown as it stands.
class FilterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The output could not be written.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit statuses.
constexpr int kExitFilterError = 1;
constexpr int kExitUsage = 2;

}  // namespace lisselmark::cli
