/*
 * Holds the loaded plugins and looks them up by namespace, and their functions by name. add()
 * takes ownership of a finished record, and find() hands out pointers into it. There is no
 * removal, so those pointers hold until the registry is destroyed. mutex_ guards the list of
 * plugins, not the contents of a record.
 */
#include "internal/plugin_registry.h"

#include <algorithm>

#include "lisselmark/host/errors.h"

namespace lisselmark::host::detail {

namespace {

// A separate function so that the member initialiser of PluginLibrary can translate the loader's
// exception into HostError.
DynamicLibrary openLibrary(const std::string &path) {
    try {
        return DynamicLibrary(path);
    } catch (const LibraryLoadError &e) {
        throw HostError("cannot load plugin " + path + ": " + e.what());
    }
}

}  // namespace

PluginLibrary::PluginLibrary(const std::string &path) : library_(openLibrary(path)) {}

const FunctionRecord *PluginRecord::findFunction(std::string_view name) const {
    // The result points into `functions`, so adding another function afterwards could invalidate
    // it.
    for (const auto &f : functions)
        if (f.name == name) return &f;
    return nullptr;
}

PluginRegistry::~PluginRegistry() {
    while (!plugins_.empty()) plugins_.pop_back();
}

const PluginRecord &PluginRegistry::add(std::unique_ptr<PluginRecord> plugin) {
    // The namespace check and the insertion share one lock, so two threads cannot both add the
    // same namespace. When this throws, `plugin` is destroyed and its library closed with it.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &p : plugins_)
        if (p->info.ns == plugin->info.ns)
            throw HostError("a plugin with namespace '" + plugin->info.ns + "' is already loaded");
    plugins_.push_back(std::move(plugin));
    return *plugins_.back();
}

const PluginRecord *PluginRegistry::find(std::string_view ns) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto &p : plugins_)
        if (p->info.ns == ns) return p.get();
    return nullptr;
}

std::vector<PluginInfo> PluginRegistry::infos() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PluginInfo> out;
    for (const auto &p : plugins_) out.push_back(p->info);
    return out;
}

}  // namespace lisselmark::host::detail
