// Calls are checked against the registered argument list before the
// function runs.
#include <functional>
#include <string>

#include "host_test_support.h"
#include "internal/arg_signature.h"

namespace hosttest {
namespace {

// Sends argument maps to functions of the test plugin through both faces and checks which are
// refused and with what text. Refusals by the argument list leave no trace of the function having
// run, while a filter that dislikes a value it was given reports the error itself. A last test
// calls the signature parser directly, without a core or plugin, to check which type names each
// dialect accepts.
class ArgumentCheck : public HostFaceTest {};

// One faulty call: a label for failure output, a function that fills an empty map, and the exact
// error text expected.
struct Refusal {
    const char *what;
    std::function<void(lh::Map &)> args;
    const char *message;
};

TEST_P(ArgumentCheck, RefusesArgumentsThatDoNotFit) {
    lh::Clip clip = patternClip(gray8(), 4, 4, 1);
    // Apart from the cases about "req" itself, each sets it to a valid int, so a call has one
    // fault and the expected message does not depend on the order of the checks.
    const Refusal cases[] = {
        {"unknown", [](lh::Map &m) { m.setInt("req", 1).setInt("nope", 1); }, "Echo: no argument named 'nope'"},
        {"int for float", [](lh::Map &m) { m.setInt("req", 1).setInt("f", 1); },
         "Echo: argument 'f' must be float, not int"},
        {"float for int", [](lh::Map &m) { m.setFloat("req", 1.0); }, "Echo: argument 'req' must be int, not float"},
        {"data for clip", [](lh::Map &m) { m.setInt("req", 1).setData("c", "x"); },
         "Echo: argument 'c' must be clip, not data"},
        {"two values",
         [](lh::Map &m) {
             m.setInts("req", {1, 2});
         },
         "Echo: argument 'req' takes one value, not 2"},
        {"missing", [](lh::Map &m) { m.setInt("i", 1); }, "Echo: argument 'req' is required"},
        {"empty array", [](lh::Map &m) { m.setInt("req", 1).setInts("ia", {}); }, "Echo: argument 'ia' has no value"},
    };
    for (const Refusal &c : cases) {
        lh::Map args;
        c.args(args);
        lh::Map out = core.invoke("hosttest", "Echo", args);
        // This has to be an ASSERT: the next line dereferences the error, which is not there when
        // the call succeeded.
        ASSERT_TRUE(out.hasError()) << c.what;
        EXPECT_EQ(*out.error(), c.message) << c.what;
        // Echo puts "ran" in its result when it executes, so its absence shows that the refusal
        // came first.
        EXPECT_FALSE(out.contains("ran")) << c.what;
    }
}

TEST_P(ArgumentCheck, PassesArgumentsThatFit) {
    lh::Clip clip = patternClip(gray8(), 4, 4, 1);
    lh::Map args;
    args.setInt("req", 5).setInts("ia", {1, 2, 3}).setFloat("f", 0.5).setData("s", "abc").setClip("c", clip);
    args.setInts("e", {});  // declared "empty": an array without values is fine
    lh::Map out = core.invoke("hosttest", "Echo", args);
    ASSERT_FALSE(out.hasError()) << *out.error();
    // The counterpart of the refusal test: here the function did run, and the values below have
    // made the trip through the plugin and back.
    EXPECT_EQ(out.getInt("ran"), 1);
    EXPECT_EQ(out.getInt("req"), 5);
    EXPECT_EQ(out.getInts("ia"), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(out.getFloat("f"), 0.5);
    EXPECT_EQ(out.getData("s"), "abc");
}

TEST_P(ArgumentCheck, AFilterCanRefuseItsArguments) {
    lh::Map args;
    // The mode is a single int and so passes the check against the argument list; the range 0..3
    // is enforced by the filter's own code.
    args.setClip("clip", patternClip(gray8(), 4, 4, 1)).setInt("mode", 9);
    lh::Map out = core.invoke("hosttest", "Invert", args);
    ASSERT_TRUE(out.hasError());
    EXPECT_EQ(*out.error(), "Invert: mode must be 0..3");
    // A failed call must not hand out a clip next to its error.
    EXPECT_FALSE(out.contains("clip"));
}

// API 4 writes clips and frames "vnode" and "vframe"; neither API takes the
// other's spelling.
TEST(ArgumentLists, EachApiSpellsClipsAndFramesItsOwnWay) {
    using lh::detail::ArgDialect;
    // The first two rows declare the same arguments in each dialect's spelling; the others use a
    // single wrong name, so that nothing else can make them invalid.
    const struct {
        const char *text;
        ArgDialect dialect;
        bool valid;
    } cases[] = {
        {"c:clip;f:frame;n:int[]:opt;", ArgDialect::Api3, true},
        {"c:vnode;f:vframe;n:int[]:opt;", ArgDialect::Api4, true},
        {"c:vnode;", ArgDialect::Api3, false},
        {"c:clip;", ArgDialect::Api4, false},
        {"f:frame;", ArgDialect::Api4, false},
    };
    for (const auto &c : cases) {
        std::string error;
        const auto signature = lh::detail::parseSignature(c.text, &error, c.dialect);
        EXPECT_EQ(signature.has_value(), c.valid) << c.text;
        // Refused texts have no signature to look into. The accepted ones list the clip first and
        // the frame second, and both spellings must lead to the same internal types.
        if (signature) {
            EXPECT_EQ((*signature)[0].type, lh::detail::ArgType::Clip) << c.text;
            EXPECT_EQ((*signature)[1].type, lh::detail::ArgType::Frame) << c.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, ArgumentCheck, bothFaces(), faceParamName);

}  // namespace
}  // namespace hosttest
