#include "y4m/line_reader.h"

#include <exception>

namespace lisselmark::y4m {

LineResult readLine(std::istream& in, std::string& line, std::size_t maxLength) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    try {
        while (line.size() < maxLength) {
            const auto c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof()) {
                in.setstate(std::ios::eofbit);
                return line.empty() ? LineResult::EndOfInput : LineResult::Truncated;
            }
            if (c == '\n') return LineResult::Complete;
            line += static_cast<char>(c);
        }
    } catch (const std::exception&) {
        // A file buffer throws when the system refuses the read; the stream
        // itself would only have set badbit.
        in.setstate(std::ios::badbit);
        return LineResult::ReadError;
    }
    return LineResult::TooLong;
}

}  // namespace lisselmark::y4m
