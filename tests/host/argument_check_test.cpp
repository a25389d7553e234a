// Calls are checked against the registered argument list before the
// function runs.
#include <functional>
#include <string>

#include "host_test_support.h"

namespace hosttest {
namespace {

struct Refusal {
    const char *what;
    std::function<void(lh::Map &)> args;
    const char *message;
};

TEST_F(HostTest, RefusesArgumentsThatDoNotFit) {
    lh::Clip clip = patternClip(gray8(), 4, 4, 1);
    const Refusal cases[] = {
        {"unknown", [](lh::Map &m) { m.setInt("req", 1).setInt("nope", 1); }, "Echo: no argument named 'nope'"},
        {"int for float", [](lh::Map &m) { m.setInt("req", 1).setInt("f", 1); }, "Echo: argument 'f' must be float, not int"},
        {"float for int", [](lh::Map &m) { m.setFloat("req", 1.0); }, "Echo: argument 'req' must be int, not float"},
        {"data for clip", [](lh::Map &m) { m.setInt("req", 1).setData("c", "x"); }, "Echo: argument 'c' must be clip, not data"},
        {"two values", [](lh::Map &m) { m.setInts("req", {1, 2}); }, "Echo: argument 'req' takes one value, not 2"},
        {"missing", [](lh::Map &m) { m.setInt("i", 1); }, "Echo: argument 'req' is required"},
        {"empty array", [](lh::Map &m) { m.setInt("req", 1).setInts("ia", {}); }, "Echo: argument 'ia' has no value"},
    };
    for (const Refusal &c : cases) {
        lh::Map args;
        c.args(args);
        lh::Map out = core.invoke("hosttest", "Echo", args);
        ASSERT_TRUE(out.hasError()) << c.what;
        EXPECT_EQ(*out.error(), c.message) << c.what;
        EXPECT_FALSE(out.contains("ran")) << c.what;
    }
}

TEST_F(HostTest, PassesArgumentsThatFit) {
    lh::Clip clip = patternClip(gray8(), 4, 4, 1);
    lh::Map args;
    args.setInt("req", 5).setInts("ia", {1, 2, 3}).setFloat("f", 0.5).setData("s", "abc").setClip("c", clip);
    args.setInts("e", {});  // declared "empty": an array without values is fine
    lh::Map out = core.invoke("hosttest", "Echo", args);
    ASSERT_FALSE(out.hasError()) << *out.error();
    EXPECT_EQ(out.getInt("ran"), 1);
    EXPECT_EQ(out.getInt("req"), 5);
    EXPECT_EQ(out.getInts("ia"), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(out.getFloat("f"), 0.5);
    EXPECT_EQ(out.getData("s"), "abc");
}

TEST_F(HostTest, AFilterCanRefuseItsArguments) {
    lh::Map args;
    args.setClip("clip", patternClip(gray8(), 4, 4, 1)).setInt("mode", 9);
    lh::Map out = core.invoke("hosttest", "Invert", args);
    ASSERT_TRUE(out.hasError());
    EXPECT_EQ(*out.error(), "Invert: mode must be 0..3");
    EXPECT_FALSE(out.contains("clip"));
}

}  // namespace
}  // namespace hosttest
