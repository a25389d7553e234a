// The built-in host: loads plugins, builds clips, calls filter functions and
// pulls frames, in parallel where the filters allow it.
#ifndef LISSELMARK_HOST_CORE_H
#define LISSELMARK_HOST_CORE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lisselmark/host/clip.h"
#include "lisselmark/host/errors.h"
#include "lisselmark/host/format.h"
#include "lisselmark/host/frame.h"
#include "lisselmark/host/map.h"

namespace lisselmark::host {

namespace detail {
class CoreState;
}

struct CoreOptions {
    int threads = 0;               // default for forEachFrame; 0 = all cores
    ViolationHandler onViolation;  // empty = print and abort
    // Bytes of frame planes alive at once; 0 = no limit. Beyond it making a
    // frame fails as when memory runs out.
    size_t frameMemoryLimit = 0;
};

// The host interface a plugin is loaded through. Auto takes the newest entry
// point the library exports, as a host that knows both interfaces does.
enum class PluginApi { Auto, Api3, Api4 };

struct FunctionInfo {
    std::string name;
    std::string arguments;   // as registered, e.g. "clip:clip;d2:int:opt;"
    std::string returnType;  // as registered through API 4, e.g. "clip:vnode;"; empty for API 3
};

struct PluginInfo {
    std::string path;
    std::string identifier;
    std::string ns;                   // the namespace functions are called under
    std::string name;                 // the description
    PluginApi api = PluginApi::Auto;  // the interface it was loaded through: Api3 or Api4
    int apiVersion = 0;
    int pluginVersion = 0;  // API 4 only
    bool readonly = false;  // API 4: configured without the modifiable flag
    std::vector<FunctionInfo> functions;
};

// Live objects of a core. After everything is released all are zero.
struct Counters {
    int64_t frameRefs = 0;        // frame references held by plugins and Frame objects
    int64_t nodeRefs = 0;         // node references held by plugins and Clip objects
    int64_t filterInstances = 0;  // filters created and not yet freed
    int64_t frames = 0;           // frame buffers alive
    int64_t nodes = 0;            // nodes alive
};

struct ClipOptions {
    int64_t fpsNum = 25;
    int64_t fpsDen = 1;
    bool variableFormat = false;  // declare no format (frames may differ)
    bool variableSize = false;    // declare width and height 0
};

// Receives output frames in order, on the thread that called forEachFrame.
using FrameSink = std::function<void(int n, const Frame &frame)>;
// Produces frame n of a source clip. Calls are serialised but may come in any
// order and more than once for the same n; an exception fails that frame with
// its what() as the message.
using FrameSource = std::function<Frame(int n)>;

class Core {
public:
    Core();
    explicit Core(CoreOptions options);
    ~Core();
    Core(Core &&) noexcept;
    Core &operator=(Core &&) noexcept;
    Core(const Core &) = delete;
    Core &operator=(const Core &) = delete;

    // Loads the library and runs its entry point for `api` (Auto: the API 4
    // entry point when the library has one, else the API 3 one). Throws
    // HostError when the library cannot be opened, lacks that entry point or
    // its namespace is taken.
    const PluginInfo &loadPlugin(const std::string &path, PluginApi api = PluginApi::Auto);
    std::vector<PluginInfo> plugins() const;
    // Null when no plugin has that namespace.
    const PluginInfo *findPlugin(std::string_view ns) const;

    // The unique format object; throws HostError for an invalid combination.
    const Format &format(ColorFamily family, SampleType type, int bitsPerSample, int subSamplingW = 0,
                         int subSamplingH = 0);

    // A new writable frame of the given format and size (plane 0's size).
    Frame newFrame(const Format &format, int width, int height);
    // A clip of the given frames (at least one). The frames become read-only.
    // Unless the options say otherwise, all frames must share format and size.
    Clip clipFromFrames(std::vector<Frame> frames, const ClipOptions &options = {});
    // A clip whose frames come from a callback, for streaming input. The
    // frames returned must match the declared format and size.
    Clip clipFromSource(const VideoInfo &info, FrameSource source);

    // Calls ns.function with the arguments. Arguments that do not fit the
    // function's registered argument list are refused without calling it.
    // The result map holds either an error (see Map::error) or the outputs,
    // a filter's clip under "clip". Throws HostError for an unknown function.
    Map invoke(std::string_view ns, std::string_view function, const Map &args);

    // Frame n of the clip, produced on the calling thread.
    Frame getFrame(const Clip &clip, int n);
    // Produces frames first .. first + count - 1 on `threads` workers (0 = the
    // core's default) and hands them to sink in order. At most a bounded
    // window of frames is in flight. The first failed frame ends the run with
    // FrameError after the frames before it were delivered, or with
    // std::bad_alloc when it failed because memory ran out; an exception from
    // sink ends it too and is rethrown.
    void forEachFrame(const Clip &clip, int first, int count, const FrameSink &sink, int threads = 0);

    Counters counters() const;
    int defaultThreads() const;

    // The host's own state (for the host's implementation).
    detail::CoreState &state() noexcept { return *s_; }

private:
    std::shared_ptr<detail::CoreState> s_;
};

}  // namespace lisselmark::host

#endif
