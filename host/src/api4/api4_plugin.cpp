// Loading a plugin through its API 4 entry point, and the plugin table handed
// to it.
#include <string>

#include "api4/api4_loader.h"
#include "api4/api4_support.h"
#include "internal/plugin_loading.h"
#include "lisselmark/host/errors.h"

namespace lisselmark::host::api4 {

namespace {

constexpr const char *kEntryPoint = "VapourSynthPluginInit2";

// The major version sits above the low 16 bits, which hold the minor one: 4.0 gives 4 * 65536 + 0
// = 262144.
int VS_CC getAPIVersion() noexcept { return (kMajor << 16) | kMinor; }

// Returns 1 on success and 0 on failure. It works on the loading state behind plugin, so it is of
// use only while the entry point's plugin is being loaded.
int VS_CC configPlugin(const char *identifier, const char *pluginNamespace, const char *name, int pluginVersion,
                       int apiVersion, int flags, VSPlugin *plugin) noexcept {
    return guarded("configPlugin", [&] {
        detail::PluginLoading *l = detail::loadingOf(plugin, "configPlugin");
        if (!l) return 0;
        // A bit other than pcModifiable is refused before the record is touched.
        if ((flags & ~pcModifiable) != 0) {
            l->core.report("configPlugin: unknown flags " + std::to_string(flags));
            return 0;
        }
        // The identity goes first: when it is refused, the version and readonly fields below are
        // left unset.
        if (!detail::configureRecord(*l, identifier, pluginNamespace, name)) return 0;
        PluginInfo &info = l->record.info;
        info.apiVersion = apiVersion;
        info.pluginVersion = pluginVersion;
        // The sense is inverted: flags 0 makes the plugin read-only, pcModifiable makes it not so.
        info.readonly = (flags & pcModifiable) == 0;
        return 1;
    });
}

int VS_CC registerFunction(const char *name, const char *args, const char *returnType, VSPublicFunction argsFunc,
                           void *functionData, VSPlugin *plugin) noexcept {
    return guarded("registerFunction", [&] {
        detail::PluginLoading *l = detail::loadingOf(plugin, "registerFunction");
        if (!l) return 0;
        CoreState *core = &l->core;
        // The captures are copies because the call runs after registerFunction has returned. The
        // core is held by pointer and must outlive the registered function; the loading state is
        // not captured.
        auto call = [argsFunc, functionData, core](const MapData &in, MapData &out) {
            argsFunc(toVS(&in), toVS(&out), functionData, toVS(core), table());
        };
        // A null argsFunc is passed on as a flag for addFunction to judge, since the wrapper would
        // call through it. The Api4 dialect makes the signature use "vnode" and "vframe".
        return detail::addFunction(*l, name, args, returnType, argsFunc != nullptr, detail::ArgDialect::Api4, call) ? 1
                                                                                                                    : 0;
    });
}

VSPLUGINAPI makePluginTable() {
    VSPLUGINAPI api{};
    api.getAPIVersion = &getAPIVersion;
    api.configPlugin = &configPlugin;
    api.registerFunction = &registerFunction;
    return api;
}

}  // namespace

const VSPLUGINAPI *pluginTable() noexcept {
    // Built once and never changed.
    static const VSPLUGINAPI api = makePluginTable();
    return &api;
}

bool hasEntryPoint(const detail::PluginLibrary &library) { return library.symbol(kEntryPoint) != nullptr; }

std::unique_ptr<detail::PluginRecord> loadPlugin(CoreState &core, std::unique_ptr<detail::PluginLibrary> library,
                                                 const std::string &path) {
    // The handle reaches the plugin as its VSPlugin, and the plugin passes it back to configPlugin
    // and registerFunction, where loadingOf finds the loading state from it.
    auto run = [](VSInitPlugin entry, void *handle) { entry(static_cast<VSPlugin *>(handle), pluginTable()); };
    return detail::loadThrough<VSInitPlugin>(core, std::move(library), path, kEntryPoint, PluginApi::Api4, kMajor,
                                             kMinor, run);
}

}  // namespace lisselmark::host::api4
