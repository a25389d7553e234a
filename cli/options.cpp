/*
 * Turns the command line into an Options value and builds the help and version texts.
 * parseOptions() walks the arguments once and looks each option name up in two constant tables,
 * one for flags and one for options with a value; the table entry then parses the text and stores
 * the result in Options. The number and list parsers check syntax and integer width, while limits
 * on the filter's arguments are not checked here. Every refusal goes through fail(), so the first
 * problem met ends the parse and no partly filled Options is returned.
 */
#include "options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "plugin/identity.h"

namespace lisselmark::cli {

namespace {

// runAndReport() in main.cpp adds the program name and the --help hint around the message, so pass
// only the bare text, without a newline.
[[noreturn]] void fail(const std::string& what) { throw UsageError(what); }

// Accepts a decimal number with an optional sign that fills the whole text and fits 64 bits. The
// syntax test comes before the range test, so "99999999999999999999x" is reported as not a whole
// number and the same digits alone as out of range.
std::int64_t parseInt(const std::string& option, const std::string& text) {
    if (text.empty()) fail("option --" + option + " needs a whole number");
    // strtoll sets errno on overflow but never clears it, so an ERANGE left from earlier would
    // otherwise refuse a good value.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // With no digits at all, end stays at the start of the non-empty text, so this catches "abc"
    // as well as "5x". strtoll skips leading white space by itself, hence the separate test of the
    // first character.
    if (*end != '\0' || std::isspace(static_cast<unsigned char>(text[0]))) {
        fail("option --" + option + ": '" + text + "' is not a whole number");
    }
    if (errno == ERANGE) fail("option --" + option + ": '" + text + "' is out of range");
    return value;
}

double parseFloat(const std::string& option, const std::string& text) {
    if (text.empty()) fail("option --" + option + " needs a number");
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || std::isspace(static_cast<unsigned char>(text[0]))) {
        fail("option --" + option + ": '" + text + "' is not a number");
    }
    // strtod may report ERANGE for underflow too. Only overflow is refused: "1e999" becomes
    // infinite and fails, while "1e-999" is accepted as a value at or next to zero.
    if (errno == ERANGE && std::isinf(value)) fail("option --" + option + ": '" + text + "' is out of range");
    return value;
}

// Splits the text at commas and hands each piece to `parse`, together with the option name for its
// messages. The number of elements is not limited here.
template <typename T, typename Parse>
std::vector<T> parseList(const std::string& option, const std::string& text, Parse parse) {
    if (text.empty()) fail("option --" + option + " needs a value");
    std::vector<T> values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // For "5,3" the first pass takes one character from 0 and moves start to 2; the second
        // finds no comma and takes the rest. After a trailing comma, as in "5,", start equals the
        // length, which substr allows, and the empty piece is refused below.
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (item.empty()) fail("option --" + option + ": '" + text + "' has an empty element");
        values.push_back(parse(option, item));
        if (comma == std::string::npos) return values;
        start = comma + 1;
    }
}

// Both bounds are inclusive. They must themselves fit an int, because the cast at the end relies
// on the range test alone.
int parseCount(const std::string& option, const std::string& text, long long min, long long max) {
    const std::int64_t value = parseInt(option, text);
    if (value < min || value > max) {
        fail("option --" + option + " must be between " + std::to_string(min) + " and " + std::to_string(max) +
             ", not " + text);
    }
    return static_cast<int>(value);
}

using ValueSetter = std::function<void(Options&, const std::string& option, const std::string& value)>;
using FlagSetter = std::function<void(Options&)>;

// Maps each name, without its dashes, to the code that parses and stores its value. A new option
// needs an entry here and a line in helpText(). The threads entry starts at 1, so the 0 that means
// all cores can only come from leaving the option out; --frames 0 is valid and differs from no
// --frames.
const std::map<std::string, ValueSetter>& valueOptions() {
    static const std::map<std::string, ValueSetter> options = {
        {"diameter", [](Options& o, const std::string& n,
                        const std::string& v) { o.filter.diameter = parseList<std::int64_t>(n, v, parseInt); }},
        {"sdev", [](Options& o, const std::string& n,
                    const std::string& v) { o.filter.sdev = parseList<double>(n, v, parseFloat); }},
        {"idev", [](Options& o, const std::string& n,
                    const std::string& v) { o.filter.idev = parseList<double>(n, v, parseFloat); }},
        {"cs", [](Options& o, const std::string& n,
                  const std::string& v) { o.filter.cs = parseList<double>(n, v, parseFloat); }},
        {"d2", [](Options& o, const std::string& n, const std::string& v) { o.filter.d2 = parseInt(n, v); }},
        {"kerns", [](Options& o, const std::string& n, const std::string& v) { o.filter.kerns = parseInt(n, v); }},
        {"kerni", [](Options& o, const std::string& n, const std::string& v) { o.filter.kerni = parseInt(n, v); }},
        {"restype", [](Options& o, const std::string& n, const std::string& v) { o.filter.restype = parseInt(n, v); }},
        {"planes", [](Options& o, const std::string& n,
                      const std::string& v) { o.filter.planes = parseList<std::int64_t>(n, v, parseInt); }},
        {"ppclip",
         [](Options& o, const std::string& n, const std::string& v) {
             // An empty value can come from "--ppclip=" or from an empty argument; the numeric
             // options refuse theirs in their parsers.
             if (v.empty()) fail("option --" + n + " needs a file name");
             o.ppclip = v;
         }},
        {"threads",
         [](Options& o, const std::string& n, const std::string& v) { o.threads = parseCount(n, v, 1, kMaxThreads); }},
        {"frames",
         [](Options& o, const std::string& n, const std::string& v) { o.frames = parseCount(n, v, 0, INT_MAX); }},
    };
    return options;
}

const std::map<std::string, FlagSetter>& flagOptions() {
    static const std::map<std::string, FlagSetter> options = {
        {"progress", [](Options& o) { o.progress = true; }},
        {"quiet", [](Options& o) { o.quiet = true; }},
        {"help", [](Options& o) { o.help = true; }},
        {"version", [](Options& o) { o.version = true; }},
    };
    return options;
}

}  // namespace

// Options and file names may be mixed in any order, so whatever depends on the whole command line
// is checked after the loop.
Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> positional;
    std::set<std::string> seen;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a file name here, not an option. After "--", names that begin with a dash
        // are taken as files too.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg.compare(0, 2, "--") != 0) fail("unknown option '" + arg + "'");

        const std::size_t equals = arg.find('=');
        // The first '=' splits the argument: in "--sdev=1.5" it is at 6, so the name is the 4
        // characters from 2 and the value starts at 7. Later '=' signs stay in the value, so
        // "--ppclip=a=b.y4m" names "a=b.y4m".
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        // Both spellings, "--d2 1" and "--d2=1", count as the same option. "-h" is handled earlier
        // and may be repeated.
        if (!seen.insert(name).second) fail("option --" + name + " is given twice");

        if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
            if (equals != std::string::npos) fail("option --" + name + " takes no value");
            flag->second(options);
            continue;
        }
        const auto setter = valueOptions().find(name);
        if (setter == valueOptions().end()) fail("unknown option '--" + name + "'");
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, which lets "--d2 -1" pass a
            // negative number. It also means "--d2 --quiet" fails on the value "--quiet" instead
            // of setting the flag. Advancing i keeps the value from being read again as an
            // argument.
            value = args[++i];
        } else {
            fail("option --" + name + " needs a value");
        }
        setter->second(options, name, value);
    }

    // Must come before the file checks, so that "--help" works without files; input and output are
    // then left empty. A bad option elsewhere on the line has already thrown by now.
    if (options.help || options.version) return options;
    if (positional.size() < 2)
        fail(positional.empty() ? "missing the input and output files" : "missing the output file");
    if (positional.size() > 2) fail("unexpected argument '" + positional[2] + "'");
    options.input = positional[0];
    options.output = positional[1];
    // Tested only here because --ppclip may come before or after the input on the line.
    if (options.ppclip && *options.ppclip == "-" && options.input == "-") {
        fail("the input and --ppclip cannot both be standard input");
    }
    return options;
}

// The thread limit and core count are inserted from code, but the filter defaults and ranges are
// plain text: changing them here changes no behaviour, since options left out stay unset in
// Options.
std::string helpText(int cores) {
    return "Usage: lisselmark [options] INPUT OUTPUT\n"
           "\n"
           "Denoises a YUV4MPEG2 (.y4m) clip with the Lisselmark edge-preserving bilateral\n"
           "filter. INPUT and OUTPUT are .y4m files; '-' reads standard input or writes\n"
           "standard output. Mono, 4:2:0, 4:2:2 and 4:4:4 at 8 to 16 bits are supported;\n"
           "the header (size, rate, aspect, interlacing, comments) passes through.\n"
           "\n"
           "Filter options. D,D,D lists give planes 0, 1 and 2; a plane left out takes\n"
           "the previous plane's value. An option not given is not passed to the filter.\n"
           "  --diameter D[,D,D]  window diameter, odd, at least 3 (default 5)\n"
           "  --sdev S[,S,S]      spatial deviation, at least 0 (default 1.4)\n"
           "  --idev I[,I,I]      intensity deviation in 8-bit steps, at least 0\n"
           "                      (default 7.0)\n"
           "  --cs C[,C,C]        factor on the window centre's spatial weight, at least 0\n"
           "                      (default 1.0)\n"
           "  --d2 N              half-step intensity weights when N is not 0 (default 0)\n"
           "  --kerns K           spatial kernel, 0 to 9 (default 2)\n"
           "  --kerni K           intensity kernel, 0 to 9 (default 2)\n"
           "                      kernels: 0 sine, 1 inverse square root, 2 Gaussian,\n"
           "                      3 inverse, 4 Cauchy, 5 biweight, 6 triangle, 7 cosine,\n"
           "                      8 box, 9 reciprocal with cut-off\n"
           "  --restype R         estimator: 0 weighted mean, 1 weighted median,\n"
           "                      2 centre-weighted median, 3 plane fit (default 0)\n"
           "  --planes P[,P...]   planes to filter; the others are copied (default all)\n"
           "  --ppclip FILE       .y4m clip of the same format, size and length whose\n"
           "                      samples serve as window centres (default: the input)\n"
           "\n"
           "Run options.\n"
           "  --threads N         frames filtered at once, 1 to " +
           std::to_string(kMaxThreads) +
           "\n"
           "                      (default all cores, here " +
           std::to_string(cores) +
           ")\n"
           "  --frames N          stop after N frames of the input and of the --ppclip\n"
           "                      clip (default all)\n"
           "  --progress          show the progress line even when standard error is\n"
           "                      not a terminal (default: only on a terminal)\n"
           "  --quiet             never show the progress line\n"
           "  --help, -h          show this text\n"
           "  --version           show the tool's version\n"
           "\n"
           "Options take their value as '--name VALUE' or '--name=VALUE'; '--' ends them.\n"
           "Frames are numbered from 0 in messages.\n"
           "\n"
           "Exit status:\n"
           "  0  done\n"
           "  1  the filter refused its arguments (a --ppclip clip of another length\n"
           "     among them) or failed a frame; out of memory; the output cannot be\n"
           "     created or written; the filter library cannot be found or loaded\n"
           "  2  bad usage: an unknown option or bad value, a missing or unreadable\n"
           "     input, an output that is one of the inputs, video to a terminal;\n"
           "     or an input or --ppclip stream that is not a supported, whole .y4m\n"
           "     stream (malformed, truncated, or a --ppclip without frames)\n";
}

// Starting from a std::string makes each + join text, even if the version is a plain character
// pointer.
std::string versionText() { return std::string("lisselmark ") + identity::kVersion + "\n"; }

}  // namespace lisselmark::cli
