// Every default that `lisselmark --help` prints for a filter option is the
// filter's own: giving the option with the printed value changes nothing.
#include "direct_filter.h"
#include "options.h"
#include "y4m_test_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace lisselmark::cli::test {
namespace {

const char kHeaderLine[] = "YUV4MPEG2 W24 H16 F25:1 Ip A1:1 C420p10 XYSCSS=420P10";

// A gentle 10-bit gradient with some noise, on which every option changes
// the output.
std::string noisyGradient(const y4m::StreamHeader& header) {
    std::string bytes;
    for (int p = 0; p < header.numPlanes(); ++p) {
        for (int y = 0; y < header.planeHeight(p); ++y) {
            for (int x = 0; x < header.planeWidth(p); ++x) {
                const std::uint32_t mix = static_cast<std::uint32_t>(x * 7919 + y * 104729 + p * 1299709);
                const int value = 200 + 24 * x + 16 * y + 100 * p + static_cast<int>((mix ^ (mix >> 7)) % 41) - 20;
                bytes += static_cast<char>(value & 0xff);
                bytes += static_cast<char>(value >> 8);
            }
        }
    }
    return bytes;
}

// The text in "(default TEXT)" in the entry of `--option` in the help.
std::string printedDefault(const std::string& help, const std::string& option) {
    const std::size_t entry = help.find("\n  --" + option + " ");
    if (entry == std::string::npos) return "";
    const std::size_t next = help.find("\n  --", entry + 1);
    const std::size_t open = help.find("(default ", entry);
    if (open == std::string::npos || open > next) return "";
    const std::size_t start = open + 9;
    return help.substr(start, help.find(')', start) - start);
}

struct OptionCase {
    const char* name;
    enum Kind { IntList, FloatList, Int } kind;
    double other;  // a value that changes the output, to show the comparison can fail
};

host::Map given(const OptionCase& option, double value) {
    switch (option.kind) {
    case OptionCase::IntList: return host::Map().setInts(option.name, {static_cast<std::int64_t>(value)});
    case OptionCase::FloatList: return host::Map().setFloats(option.name, {value});
    case OptionCase::Int: break;
    }
    return host::Map().setInt(option.name, static_cast<std::int64_t>(value));
}

TEST(HelpDefaults, EachPrintedDefaultIsTheFiltersOwn) {
    const OptionCase options[] = {
        {"diameter", OptionCase::IntList, 3},
        {"sdev", OptionCase::FloatList, 3.0},
        {"idev", OptionCase::FloatList, 30.0},
        {"cs", OptionCase::FloatList, 4.0},
        {"d2", OptionCase::Int, 1},
        {"kerns", OptionCase::Int, 6},
        {"kerni", OptionCase::Int, 6},
        {"restype", OptionCase::Int, 1},
    };
    const y4m::StreamHeader header = y4m::parseStreamHeader(kHeaderLine);
    const Stream source = parse(y4m::test::makeStream(kHeaderLine, {noisyGradient(header)}));
    DirectFilter direct;
    const std::vector<y4m::Frame> byDefault = direct.run(source, host::Map());
    ASSERT_FALSE(byDefault[0].data == source.frames[0].data);

    const std::string help = helpText(1);
    for (const OptionCase& option : options) {
        SCOPED_TRACE(option.name);
        const std::string text = printedDefault(help, option.name);
        ASSERT_FALSE(text.empty()) << "no default printed";
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        ASSERT_EQ(*end, '\0') << "printed default '" << text << "' is not a number";
        EXPECT_TRUE(direct.run(source, given(option, value))[0].data == byDefault[0].data)
            << "--" << option.name << " " << text << " is not what the filter does without it";
        EXPECT_FALSE(direct.run(source, given(option, option.other))[0].data == byDefault[0].data)
            << "--" << option.name << " " << option.other << " changes nothing on this clip";
    }

    // "all" planes: each of them filtered, as when the list is absent.
    ASSERT_EQ(printedDefault(help, "planes"), "all");
    EXPECT_TRUE(direct.run(source, host::Map().setInts("planes", {0, 1, 2}))[0].data == byDefault[0].data);
    EXPECT_FALSE(direct.run(source, host::Map().setInts("planes", {0, 1}))[0].data == byDefault[0].data);
}

}  // namespace
}  // namespace lisselmark::cli::test
