// What the fuzzers that drive the plugin share: one built-in host with the
// plugin loaded for the whole run, and the check that an input left nothing
// behind.
#ifndef LISSELMARK_FUZZ_FUZZ_HOST_H
#define LISSELMARK_FUZZ_FUZZ_HOST_H

#include <string>

#include "finding.h"
#include "lisselmark/host/host.h"

namespace lisselmark::fuzz {

namespace lh = lisselmark::host;

// One core per host interface, each living as long as the process: loading
// the library for every input would cost more than the input itself. Each
// input releases everything it made before it returns, which
// checkNothingLive() verifies. The host's contract-violation handler is left
// at its default, which aborts.
#ifdef LISSELMARK_PLUGIN_PATH
inline lh::Core& fuzzCore(lh::PluginApi api) {
    auto load = [](lh::PluginApi face) {
        lh::Core c;
        c.loadPlugin(LISSELMARK_PLUGIN_PATH, face);
        return c;
    };
    static lh::Core api3 = load(lh::PluginApi::Api3);
    static lh::Core api4 = load(lh::PluginApi::Api4);
    return api == lh::PluginApi::Api3 ? api3 : api4;
}
#endif

inline void checkNothingLive(const lh::Core& core) {
    const lh::Counters c = core.counters();
    if (c.frameRefs != 0 || c.nodeRefs != 0 || c.filterInstances != 0 || c.frames != 0 || c.nodes != 0)
        finding("the host still counts frameRefs " + std::to_string(c.frameRefs) + ", nodeRefs " +
                std::to_string(c.nodeRefs) + ", filters " + std::to_string(c.filterInstances) + ", frames " +
                std::to_string(c.frames) + ", nodes " + std::to_string(c.nodes));
}

}  // namespace lisselmark::fuzz

#endif
