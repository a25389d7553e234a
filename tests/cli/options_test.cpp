/*
 * Checks how a list of arguments, without the program name, becomes an Options value, and what
 * text a refused one gives. The filter's arguments land in o.filter as optional values, so an
 * option left out differs from one given as 0, while the tool's own settings sit directly in
 * Options. Refusals arrive as a UsageError whose message is searched for a fragment. The help test
 * works the same way on the string from helpText. The files named in the arguments are not created
 * here.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace lisselmark::cli {
namespace {

using Args = std::vector<std::string>;

TEST(Options, ParsesEveryOption) {
    // Mixes the two spellings, "--name value" and "--name=value", and puts flags before the
    // operands. The "-1" after --d2 has to be taken as its value although it starts with a dash.
    // 4294967298 is 2^32 + 2, so narrowing to 32 bits during parsing would turn it into 2, a
    // different and valid-looking kernel.
    const Options o =
        parseOptions({"--diameter", "7,3",        "--sdev",   "1.5",        "--idev=7,2.5,0", "--cs",      "1e-1",
                      "--d2",       "-1",         "--kerns",  "4294967298", "--kerni=0",      "--restype", "3",
                      "--planes",   "0,2",        "--ppclip", "pre.y4m",    "--threads",      "8",         "--frames",
                      "0",          "--progress", "--quiet",  "in.y4m",     "out.y4m"});
    EXPECT_EQ(o.filter.diameter, (std::vector<std::int64_t>{7, 3}));
    EXPECT_EQ(o.filter.sdev, (std::vector<double>{1.5}));
    EXPECT_EQ(o.filter.idev, (std::vector<double>{7, 2.5, 0}));
    EXPECT_EQ(o.filter.cs, (std::vector<double>{0.1}));
    EXPECT_EQ(o.filter.d2, -1);
    // Passed on as given: the filter narrows and checks it.
    EXPECT_EQ(o.filter.kerns, 4294967298LL);
    EXPECT_EQ(o.filter.kerni, 0);
    EXPECT_EQ(o.filter.restype, 3);
    EXPECT_EQ(o.filter.planes, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(o.ppclip, "pre.y4m");
    EXPECT_EQ(o.threads, 8);
    EXPECT_EQ(o.frames, 0);
    EXPECT_TRUE(o.progress);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.input, "in.y4m");
    EXPECT_EQ(o.output, "out.y4m");
}

TEST(Options, LeavesOutWhatIsNotGiven) {
    // A lone dash is an operand, not an option.
    const Options o = parseOptions({"-", "-"});
    // This tests presence, not value: an option given as 0 would count as set here and fail the
    // check.
    EXPECT_FALSE(o.filter.diameter || o.filter.sdev || o.filter.idev || o.filter.cs || o.filter.d2 || o.filter.kerns ||
                 o.filter.kerni || o.filter.restype || o.filter.planes || o.ppclip || o.frames);
    // 0 can stand for "not given" because the command line accepts only 1 to 1024.
    EXPECT_EQ(o.threads, 0);
    EXPECT_FALSE(o.progress || o.quiet || o.help);
    EXPECT_EQ(o.input, "-");
    EXPECT_EQ(o.output, "-");
}

TEST(Options, DoubleDashEndsOptions) {
    // --planes still takes the "-1" that follows it; after the bare "--", words with leading
    // dashes are file names.
    const Options o = parseOptions({"--planes", "-1", "--", "--odd name", "-out"});
    EXPECT_EQ(o.filter.planes, (std::vector<std::int64_t>{-1}));
    EXPECT_EQ(o.input, "--odd name");
    EXPECT_EQ(o.output, "-out");
}

TEST(Options, HelpAndVersionNeedNoFiles) {
    EXPECT_TRUE(parseOptions({"--help"}).help);
    EXPECT_TRUE(parseOptions({"-h", "--diameter", "5"}).help);
    EXPECT_TRUE(parseOptions({"--version"}).version);
    // Without --version the single operand would be refused for its missing output file.
    EXPECT_TRUE(parseOptions({"--version", "--threads", "2", "in"}).version);
}

TEST(Options, RefusesBadCommandLines) {
    struct Case {
        Args args;
        const char* expected;
    };
    // 99999999999999999999 exceeds the largest 64-bit integer, about 9.2e18, and 1e999 the largest
    // double, about 1.8e308. 4294967296 is 2^32, which would wrap to an acceptable 0 if it were
    // narrowed before the range check. The two spellings of --kerns count as the same option when
    // looking for repeats.
    const Case cases[] = {
        {{"--radius", "3", "a", "b"}, "unknown option '--radius'"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"a", "b", "--diameter"}, "option --diameter needs a value"},
        {{"--diameter", "7x", "a", "b"}, "option --diameter: '7x' is not a whole number"},
        {{"--diameter", "7,,3", "a", "b"}, "option --diameter: '7,,3' has an empty element"},
        {{"--diameter", "7,", "a", "b"}, "has an empty element"},
        {{"--diameter=", "a", "b"}, "option --diameter needs a value"},
        {{"--diameter", "99999999999999999999", "a", "b"}, "is out of range"},
        {{"--sdev", "abc", "a", "b"}, "option --sdev: 'abc' is not a number"},
        {{"--idev", "1e999", "a", "b"}, "option --idev: '1e999' is out of range"},
        {{"--cs", " 1", "a", "b"}, "is not a number"},
        {{"--kerns", "2.5", "a", "b"}, "option --kerns: '2.5' is not a whole number"},
        {{"--threads", "0", "a", "b"}, "option --threads must be between 1 and 1024, not 0"},
        {{"--threads", "1025", "a", "b"}, "option --threads must be between 1 and 1024"},
        {{"--frames", "-1", "a", "b"}, "option --frames must be between 0 and"},
        {{"--frames", "4294967296", "a", "b"}, "option --frames must be between 0 and"},
        {{"--ppclip", "", "a", "b"}, "option --ppclip needs a file name"},
        {{"--kerns", "1", "--kerns=2", "a", "b"}, "option --kerns is given twice"},
        {{"--quiet=1", "a", "b"}, "option --quiet takes no value"},
        {{"--version=1"}, "option --version takes no value"},
        {{}, "missing the input and output files"},
        {{"a"}, "missing the output file"},
        {{"a", "b", "c"}, "unexpected argument 'c'"},
        {{"--ppclip", "-", "-", "out"}, "cannot both be standard input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        try {
            parseOptions(c.args);
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test through the framework.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(Options, HelpListsEveryOptionWithItsDefault) {
    const std::string help = helpText(15);
    // Fragments are looked up separately, so their order and the wording between them may change
    // without touching this list. "here 15" comes from the argument to helpText.
    const char* expected[] = {
        "--diameter D[,D,D]", "(default 5)",   "--sdev",        "(default 1.4)", "--idev",
        "(default 7.0)",      "--cs",          "(default 1.0)", "--d2 N",        "(default 0)",
        "--kerns K",          "--kerni K",     "(default 2)",   "--restype R",   "--planes",
        "(default all)",      "--ppclip FILE", "--threads N",   "here 15",       "--frames N",
        "--progress",         "--quiet",       "--help",        "--version",     "Exit status",
    };
    for (const char* text : expected) EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace lisselmark::cli
