// Loading a plugin and reading what it registered.
#include "host_test_support.h"

namespace hosttest {
namespace {

TEST_F(HostTest, RecordsTheIdentityAndTheFunctions) {
    const lh::PluginInfo *p = core.findPlugin("hosttest");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->identifier, "org.lisselmark.hosttest");
    EXPECT_EQ(p->name, "Filters for testing the built-in host");
    EXPECT_EQ(p->apiVersion, (3 << 16) | 6);
    EXPECT_TRUE(p->readonly);
    EXPECT_EQ(p->path, LM_HOST_TEST_PLUGIN);
    ASSERT_EQ(p->functions.size(), 4u);
    EXPECT_EQ(p->functions[0].name, "Invert");
    EXPECT_EQ(p->functions[0].arguments, "clip:clip;mode:int:opt;");
    EXPECT_EQ(core.plugins().size(), 1u);
    EXPECT_EQ(core.findPlugin("other"), nullptr);
}

TEST_F(HostTest, RefusesLibrariesItCannotUse) {
    EXPECT_THROW(core.loadPlugin("/nonexistent/libnothing.so"), lh::HostError);
    EXPECT_THROW(core.loadPlugin("libm.so.6"), lh::HostError);          // no entry point
    EXPECT_THROW(core.loadPlugin(LM_HOST_TEST_PLUGIN), lh::HostError);  // namespace taken
    EXPECT_THROW(core.invoke("nothere", "Invert", lh::Map()), lh::HostError);
    EXPECT_THROW(core.invoke("hosttest", "Nothing", lh::Map()), lh::HostError);
}

}  // namespace
}  // namespace hosttest
