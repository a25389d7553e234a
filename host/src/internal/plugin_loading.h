// Running a plugin's entry point: what the registration callbacks of every
// face check and record while the entry point runs.
#ifndef LISSELMARK_HOST_INTERNAL_PLUGIN_LOADING_H
#define LISSELMARK_HOST_INTERNAL_PLUGIN_LOADING_H

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "internal/arg_signature.h"
#include "internal/core_state.h"
#include "internal/plugin_registry.h"
#include "lisselmark/host/errors.h"

namespace lisselmark::host::detail {

// What the plugin handle points to while the entry point runs.
struct PluginLoading {
    CoreState &core;
    PluginRecord &record;
};

// The loading behind a plugin handle, or null after reporting.
PluginLoading *loadingOf(const void *plugin, const char *op);

// configPlugin's checks; on success records the identity (the face adds the
// version and flags) and returns true.
bool configureRecord(PluginLoading &l, const char *identifier, const char *ns, const char *name);

// registerFunction's checks; on success adds the function and returns true.
// `returnType` is checked and recorded for API 4 ("any" or an argument list),
// and null for API 3.
bool addFunction(PluginLoading &l, const char *name, const char *args, const char *returnType, bool hasCallback,
                 ArgDialect dialect, std::function<void(const MapData &in, MapData &out)> call);

// After the entry point: throws HostError when it did not configure the
// plugin or asked for an API this host does not offer.
void checkConfigured(const PluginRecord &record, const std::string &path, int major, int minor);

// Runs the entry point `entryName` of the library through a face: `Entry` is
// the face's entry point type and `run(entry, handle)` calls it with the
// plugin handle. Throws HostError when the library has no such entry point or
// the entry point left the plugin unconfigured.
template <class Entry, class Run>
std::unique_ptr<PluginRecord> loadThrough(CoreState &core, std::unique_ptr<PluginLibrary> library,
                                          const std::string &path, const char *entryName, PluginApi api, int major,
                                          int minor, Run &&run) {
    auto entry = reinterpret_cast<Entry>(library->symbol(entryName));
    if (!entry) throw HostError(path + " has no entry point " + entryName);
    auto record = std::make_unique<PluginRecord>();
    record->library = std::move(library);
    record->info.path = path;
    record->info.api = api;
    PluginLoading loading{core, *record};
    run(entry, static_cast<void *>(&loading));
    checkConfigured(*record, path, major, minor);
    return record;
}

}  // namespace lisselmark::host::detail

#endif
