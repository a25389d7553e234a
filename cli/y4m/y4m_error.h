// The one exception type of the YUV4MPEG2 reader and writer.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lisselmark::y4m {

// A malformed, truncated or unsupported stream, or a failed write. The message
// names the header field or the frame it concerns.
class Y4mError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Stream bytes made safe to show in a message: control and non-ASCII bytes
// become \xNN, and long text is cut short.
std::string printable(std::string_view bytes, std::size_t maxLength = 40);

}  // namespace lisselmark::y4m
