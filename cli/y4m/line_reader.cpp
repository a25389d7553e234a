#include "y4m/line_reader.h"

namespace lisselmark::y4m {

LineResult readLine(std::istream& in, std::string& line, std::size_t maxLength) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    while (line.size() < maxLength) {
        const auto c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineResult::EndOfInput : LineResult::Truncated;
        }
        if (c == '\n') return LineResult::Complete;
        line += static_cast<char>(c);
    }
    return LineResult::TooLong;
}

}  // namespace lisselmark::y4m
