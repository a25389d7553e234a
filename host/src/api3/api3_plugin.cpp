// Loading a plugin through its API 3 entry point, and the two registration
// callbacks handed to it.
#include <string>

#include "api3/api3_loader.h"
#include "api3/api3_support.h"
#include "internal/plugin_loading.h"
#include "lisselmark/host/errors.h"

namespace lisselmark::host::api3 {

namespace {

constexpr const char *kEntryPoint = "VapourSynthPluginInit";
// Together with kMajor this is the API version passed to loadThrough, here 3.6.
constexpr int kMajor = 3;
constexpr int kMinor = 6;

// The plugin calls this from its entry point. The plugin argument is the handle of the load in
// progress, which loadingOf turns back into a PluginLoading.
void VS_CC configPlugin(const char *identifier, const char *defaultNamespace, const char *name, int apiVersion,
                        int readonly, VSPlugin *plugin) noexcept {
    guarded("configPlugin", [&] {
        detail::PluginLoading *l = detail::loadingOf(plugin, "configPlugin");
        // The version and the readonly flag are written only after configureRecord has accepted
        // the identity, so a refused call does not change them.
        if (!l || !detail::configureRecord(*l, identifier, defaultNamespace, name)) return;
        l->record.info.apiVersion = apiVersion;
        l->record.info.readonly = readonly != 0;
    });
}

void VS_CC registerFunction(const char *name, const char *args, VSPublicFunction argsFunc, void *functionData,
                            VSPlugin *plugin) noexcept {
    guarded("registerFunction", [&] {
        detail::PluginLoading *l = detail::loadingOf(plugin, "registerFunction");
        if (!l) return;
        CoreState *core = &l->core;
        // Everything is captured by value because the closure is kept after registerFunction has
        // returned. functionData is copied as a bare pointer, so the plugin must keep what it
        // points to valid for as long as the function can be called.
        auto call = [argsFunc, functionData, core](const MapData &in, MapData &out) {
            argsFunc(toVS(&in), toVS(&out), functionData, toVS(core), table());
        };
        // Whether argsFunc is null is passed separately, since the closure around it exists either
        // way and would call it unchecked.
        detail::addFunction(*l, name, args, nullptr, argsFunc != nullptr, detail::ArgDialect::Api3, call);
    });
}

}  // namespace

// Only looks the symbol up and runs no entry point, so it can be used to choose a loader before
// loadPlugin is called.
bool hasEntryPoint(const detail::PluginLibrary &library) { return library.symbol(kEntryPoint) != nullptr; }

std::unique_ptr<detail::PluginRecord> loadPlugin(CoreState &core, std::unique_ptr<detail::PluginLibrary> library,
                                                 const std::string &path) {
    auto run = [](VSInitPlugin entry, void *handle) {
        // Both callbacks are valid for the plugin only with this handle, which it must pass back
        // as their plugin argument.
        entry(&configPlugin, &registerFunction, static_cast<VSPlugin *>(handle));
    };
    return detail::loadThrough<VSInitPlugin>(core, std::move(library), path, kEntryPoint, PluginApi::Api3, kMajor,
                                             kMinor, run);
}

}  // namespace lisselmark::host::api3
