// Reads one '\n'-terminated line of at most a given length.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace lisselmark::y4m {

enum class LineResult {
    Complete,    // a whole line; `line` holds it without the '\n'
    EndOfInput,  // no byte left at all
    Truncated,   // input ended before the '\n'; `line` holds what came
    TooLong,     // no '\n' within the limit; `line` holds the limit's worth
    ReadError,   // the input failed (and is left bad); `line` holds what came
};

LineResult readLine(std::istream& in, std::string& line, std::size_t maxLength);

}  // namespace lisselmark::y4m
