// Loading a plugin through its API 3 entry point. Declares no host types, so
// face-independent code can call it.
#ifndef LISSELMARK_HOST_API3_API3_LOADER_H
#define LISSELMARK_HOST_API3_API3_LOADER_H

#include <memory>

#include "internal/plugin_registry.h"

namespace lisselmark::host::detail {
class CoreState;
}

namespace lisselmark::host::api3 {

// True when the library exports the API 3 entry point.
bool hasEntryPoint(const detail::PluginLibrary &library);

// Runs the entry point and returns the plugin's identity and functions.
// Throws HostError when it does not configure itself or needs a newer API.
std::unique_ptr<detail::PluginRecord> loadPlugin(detail::CoreState &core,
                                                 std::unique_ptr<detail::PluginLibrary> library,
                                                 const std::string &path);

}  // namespace lisselmark::host::api3

#endif
