// Loaded plugin libraries and the functions they registered.
#ifndef LISSELMARK_HOST_INTERNAL_PLUGIN_REGISTRY_H
#define LISSELMARK_HOST_INTERNAL_PLUGIN_REGISTRY_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "internal/arg_signature.h"
#include "internal/map_data.h"
#include "lisselmark/host/core.h"
#include "platform/dynamic_library.h"

namespace lisselmark::host::detail {

// A loaded plugin library, closed on destruction.
class PluginLibrary {
public:
    // Throws HostError with the loader's message when it cannot be opened.
    explicit PluginLibrary(const std::string &path);

    void *symbol(const char *name) const { return library_.symbol(name); }

private:
    DynamicLibrary library_;
};

struct FunctionRecord {
    std::string name;
    std::string arguments;
    std::string returnType;  // as registered through API 4; empty otherwise
    Signature signature;
    // Runs the function's create callback through the face that loaded it.
    std::function<void(const MapData &in, MapData &out)> call;
};

struct PluginRecord {
    // Declared first so that it is closed after everything else here.
    std::unique_ptr<PluginLibrary> library;
    PluginInfo info;
    std::vector<FunctionRecord> functions;
    bool configured = false;

    const FunctionRecord *findFunction(std::string_view name) const;
};

class PluginRegistry {
public:
    PluginRegistry() = default;
    // Unloads the libraries in the reverse order of loading.
    ~PluginRegistry();

    // Adds a loaded plugin; throws HostError when its namespace is taken.
    const PluginRecord &add(std::unique_ptr<PluginRecord> plugin);
    const PluginRecord *find(std::string_view ns) const;
    std::vector<PluginInfo> infos() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<PluginRecord>> plugins_;
};

}  // namespace lisselmark::host::detail

#endif
