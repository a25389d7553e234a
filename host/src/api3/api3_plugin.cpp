// Loading a plugin through its API 3 entry point, and the two registration
// callbacks handed to it.
#include <cctype>
#include <optional>
#include <string>

#include "api3/api3_loader.h"
#include "api3/api3_support.h"
#include "lisselmark/host/errors.h"

namespace lisselmark::host::api3 {

namespace {

constexpr const char *kEntryPoint = "VapourSynthPluginInit";
constexpr int kMajor = 3;
constexpr int kMinor = 6;

// What VSPlugin points to while the entry point runs.
struct Loading {
    CoreState &core;
    detail::PluginRecord &record;
};

Loading &loadingOf(VSPlugin *plugin) {
    return *reinterpret_cast<Loading *>(plugin);
}

bool isIdentifier(const char *s) {
    if (!s || !*s || !(std::isalpha(static_cast<unsigned char>(*s)) || *s == '_'))
        return false;
    for (; *s; ++s)
        if (!(std::isalnum(static_cast<unsigned char>(*s)) || *s == '_'))
            return false;
    return true;
}

void VS_CC configPlugin(const char *identifier, const char *defaultNamespace, const char *name, int apiVersion,
                        int readonly, VSPlugin *plugin) noexcept {
    guarded("configPlugin", [&] {
        if (!plugin) {
            detail::reportViolation(nullptr, "configPlugin: null plugin");
            return;
        }
        Loading &l = loadingOf(plugin);
        if (l.record.configured) {
            l.core.report("configPlugin: called twice");
            return;
        }
        if (!identifier || !*identifier || !name) {
            l.core.report("configPlugin: missing identifier or name");
            return;
        }
        if (!isIdentifier(defaultNamespace)) {
            l.core.report(std::string("configPlugin: namespace '") + (defaultNamespace ? defaultNamespace : "") +
                          "' is not an identifier");
            return;
        }
        PluginInfo &info = l.record.info;
        info.identifier = identifier;
        info.ns = defaultNamespace;
        info.name = name;
        info.apiVersion = apiVersion;
        info.readonly = readonly != 0;
        l.record.configured = true;
    });
}

void VS_CC registerFunction(const char *name, const char *args, VSPublicFunction argsFunc, void *functionData,
                            VSPlugin *plugin) noexcept {
    guarded("registerFunction", [&] {
        if (!plugin) {
            detail::reportViolation(nullptr, "registerFunction: null plugin");
            return;
        }
        Loading &l = loadingOf(plugin);
        if (!l.record.configured) {
            l.core.report("registerFunction: called before configPlugin");
            return;
        }
        if (!isIdentifier(name)) {
            l.core.report(std::string("registerFunction: function name '") + (name ? name : "") +
                          "' is not an identifier");
            return;
        }
        if (!args || !argsFunc) {
            l.core.report(std::string("registerFunction: ") + name + " has no argument list or callback");
            return;
        }
        if (l.record.findFunction(name)) {
            l.core.report(std::string("registerFunction: ") + name + " is registered twice");
            return;
        }
        std::string error;
        std::optional<detail::Signature> signature = detail::parseSignature(args, &error);
        if (!signature) {
            l.core.report(std::string("registerFunction: argument list of ") + name + ": " + error);
            return;
        }
        detail::FunctionRecord f;
        f.name = name;
        f.arguments = args;
        f.signature = std::move(*signature);
        CoreState *core = &l.core;
        f.call = [argsFunc, functionData, core](const MapData &in, MapData &out) {
            argsFunc(toVS(&in), toVS(&out), functionData, toVS(core), table());
        };
        l.record.info.functions.push_back({f.name, f.arguments});
        l.record.functions.push_back(std::move(f));
    });
}

}  // namespace

bool hasEntryPoint(const detail::PluginLibrary &library) {
    return library.symbol(kEntryPoint) != nullptr;
}

std::unique_ptr<detail::PluginRecord> loadPlugin(CoreState &core, std::unique_ptr<detail::PluginLibrary> library,
                                                 const std::string &path) {
    auto entry = reinterpret_cast<VSInitPlugin>(library->symbol(kEntryPoint));
    if (!entry)
        throw HostError(path + " has no entry point " + kEntryPoint);
    auto record = std::make_unique<detail::PluginRecord>();
    record->library = std::move(library);
    record->info.path = path;
    Loading loading{core, *record};
    entry(&configPlugin, &registerFunction, reinterpret_cast<VSPlugin *>(&loading));
    if (!record->configured)
        throw HostError(path + ": the plugin did not call configPlugin");
    const int major = record->info.apiVersion >> 16;
    const int minor = record->info.apiVersion & 0xffff;
    if (major != kMajor || minor > kMinor)
        throw HostError(path + ": the plugin needs API " + std::to_string(major) + "." + std::to_string(minor) +
                        ", this host offers " + std::to_string(kMajor) + "." + std::to_string(kMinor));
    return record;
}

}  // namespace lisselmark::host::api3
