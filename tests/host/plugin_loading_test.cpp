// Loading a plugin through either face and reading what it registered.
#include <string>

#include "host_test_support.h"

namespace hosttest {
namespace {

class PluginLoading : public HostFaceTest {};

// The plugin is looked up without being loaded here, so the fixture must already have loaded it
// through the face given by GetParam().
TEST_P(PluginLoading, RecordsTheIdentityAndTheFunctions) {
    const bool api4 = GetParam() == lh::PluginApi::Api4;
    const lh::PluginInfo *p = core.findPlugin("hosttest");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->api, GetParam());
    EXPECT_EQ(p->identifier, "org.lisselmark.hosttest");
    EXPECT_EQ(p->name, "Filters for testing the built-in host");
    // The major version sits above bit 16 and the minor below it: 4 << 16 is 262144 for 4.0, and
    // (3 << 16) | 6 is 196614 for 3.6.
    EXPECT_EQ(p->apiVersion, api4 ? 4 << 16 : (3 << 16) | 6);
    // The API 4 entry point passes 7 to configPlugin; through API 3 the recorded version is 0.
    EXPECT_EQ(p->pluginVersion, api4 ? 7 : 0);
    EXPECT_TRUE(p->readonly);
    EXPECT_EQ(p->path, LM_HOST_TEST_PLUGIN);
    // This must be fatal, because the checks below index functions[0] and functions[3].
    ASSERT_EQ(p->functions.size(), 4u);
    EXPECT_EQ(p->functions[0].name, "Invert");
    // Both faces keep the argument string as registered, so the same clip argument has type vnode
    // in API 4 and clip in API 3.
    EXPECT_EQ(p->functions[0].arguments, api4 ? "clip:vnode;mode:int:opt;" : "clip:clip;mode:int:opt;");
    EXPECT_EQ(p->functions[0].returnType, api4 ? "clip:vnode;" : "");
    EXPECT_EQ(p->functions[3].returnType, api4 ? "any" : "");
    EXPECT_EQ(core.plugins().size(), 1u);
    EXPECT_EQ(core.findPlugin("other"), nullptr);
}

TEST_P(PluginLoading, RefusesLibrariesItCannotUse) {
    EXPECT_THROW(core.loadPlugin("/nonexistent/libnothing.so", GetParam()), lh::HostError);
    EXPECT_THROW(core.loadPlugin(LM_HOST_TEST_LIBRARY_WITHOUT_ENTRY_POINT, GetParam()),
                 lh::HostError);  // no entry point
    // The fixture's copy already owns the namespace, so even a valid library is refused, whichever
    // entry point is asked for.
    for (lh::PluginApi api : {lh::PluginApi::Auto, lh::PluginApi::Api3, lh::PluginApi::Api4})
        EXPECT_THROW(core.loadPlugin(LM_HOST_TEST_PLUGIN, api), lh::HostError);  // namespace taken
    EXPECT_THROW(core.invoke("nothere", "Invert", lh::Map()), lh::HostError);
    EXPECT_THROW(core.invoke("hosttest", "Nothing", lh::Map()), lh::HostError);
}

INSTANTIATE_TEST_SUITE_P(Faces, PluginLoading, bothFaces(), faceParamName);

TEST(PluginApiChoice, AutoTakesTheNewestEntryPointTheLibraryHas) {
    lh::Core both;
    EXPECT_EQ(both.loadPlugin(LM_HOST_TEST_PLUGIN).api, lh::PluginApi::Api4);
    // A second core is used so that plugins loaded into the first cannot affect the outcome.
    lh::Core onlyApi3;
    EXPECT_EQ(onlyApi3.loadPlugin(LM_HOST_TEST_PLUGIN_API3_ONLY).api, lh::PluginApi::Api3);
    EXPECT_THROW(onlyApi3.loadPlugin(LM_HOST_TEST_PLUGIN_API3_ONLY, lh::PluginApi::Api4), lh::HostError);
    EXPECT_THROW(lh::Core().loadPlugin(LM_HOST_TEST_LIBRARY_WITHOUT_ENTRY_POINT), lh::HostError);
}

// The library of test_plugin/api4/bad_registration.cpp built for `fault`.
std::string registrationFault(const char *fault) {
    // The fault name selects the library file: "flags" gives a name ending in
    // lm_host_test_registration_flags plus the module suffix. It must match the name the build
    // gave that library.
    return std::string(LM_HOST_TEST_REGISTRATION_FAULTS) + "/" LM_HOST_TEST_MODULE_PREFIX "lm_host_test_registration_" +
           fault + LM_HOST_TEST_MODULE_SUFFIX;
}

TEST(Api4RegistrationDeathTest, EachBrokenRuleIsCaught) {
    GTEST_FLAG_SET(death_test_style, LISSELMARK_DEATH_TEST_STYLE);
    const struct {
        const char *fault;
        const char *message;
    } cases[] = {
        {"flags", "configPlugin: unknown flags 2"},
        {"noreturntype", "registerFunction: Bad has no return type"},
        {"badreturntype", "registerFunction: return type of Bad: argument 'clip' has unknown type 'clip'"},
        {"api3args", "registerFunction: argument list of Bad: argument 'clip' has unknown type 'clip'"},
    };
    // Each load gets a temporary core inside the death statement, so one broken rule cannot
    // influence the next case.
    for (const auto &c : cases)
        EXPECT_DEATH(lh::Core().loadPlugin(registrationFault(c.fault)),
                     std::string("host contract violation: ") + c.message)
            << c.fault;
}

// A version that is too new is reported as an exception, unlike the broken rules above, which end
// the process. The library declares (4 << 16) | 1, which is reported as 4.1.
TEST(Api4Registration, RefusesAPluginThatNeedsANewerApi) {
    try {
        lh::Core().loadPlugin(registrationFault("newerapi"));
        // Without this a load that succeeded would skip the catch block and the test would pass.
        ADD_FAILURE() << "loaded";
    } catch (const lh::HostError &e) {
        EXPECT_NE(std::string(e.what()).find("the plugin needs API 4.1, this host offers 4.0"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace hosttest
