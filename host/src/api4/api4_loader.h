// Loading a plugin through its API 4 entry point. Declares no host types, so
// face-independent code can call it.
#ifndef LISSELMARK_HOST_API4_API4_LOADER_H
#define LISSELMARK_HOST_API4_API4_LOADER_H

#include <memory>
#include <string>

#include "internal/plugin_registry.h"

namespace lisselmark::host::detail {
class CoreState;
}

namespace lisselmark::host::api4 {

// True when the library exports the API 4 entry point.
bool hasEntryPoint(const detail::PluginLibrary &library);

// Runs the entry point and returns the plugin's identity and functions.
// Throws HostError when it does not configure itself or needs a newer API.
std::unique_ptr<detail::PluginRecord> loadPlugin(detail::CoreState &core,
                                                 std::unique_ptr<detail::PluginLibrary> library,
                                                 const std::string &path);

}  // namespace lisselmark::host::api4

#endif
