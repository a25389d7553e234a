// Errors reported by the built-in host.
#ifndef LISSELMARK_HOST_ERRORS_H
#define LISSELMARK_HOST_ERRORS_H

#include <functional>
#include <stdexcept>
#include <string>

namespace lisselmark::host {

// A refused request: a plugin that fails to load, an unknown function, an
// invalid format, a map read of a missing key, and the like.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A frame request that failed. what() is the message exactly as the filter
// (or the host) gave it; frame() is the output frame that was asked for.
class FrameError : public HostError {
public:
    FrameError(int frame, const std::string &message) : HostError(message), frame_(frame) {}
    int frame() const noexcept { return frame_; }

private:
    int frame_;
};

// Called with a description of a broken contract (a double free, a frame
// fetched without a request, ...). The default prints
// "host contract violation: <what>" to stderr and aborts. A handler that
// returns lets the offending operation do nothing and return a null or zero
// value, and a frame being produced at the time fails with the description.
// A pointer that is no reference or map of this host at all (or a map made
// with createMap) belongs to no core, so the default always handles it.
using ViolationHandler = std::function<void(const std::string &what)>;

}  // namespace lisselmark::host

#endif
