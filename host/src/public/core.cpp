/*
 * Connects the public API to the shared CoreState, which holds the plugins, formats and handles.
 * Plugins are loaded into its registry and invoke() calls their functions; frames and clips are
 * built as internal objects and returned as newly adopted handles. Arguments are checked here
 * before internal objects are created, and bad ones mostly surface as HostError. forEachFrame
 * passes the rendering to the scheduler and wraps its results for the caller.
 */
#include "lisselmark/host/core.h"

#include "api3/api3_loader.h"
#include "api4/api4_loader.h"
#include "internal/arg_signature.h"
#include "internal/clip_nodes.h"
#include "internal/core_state.h"
#include "internal/frame_data.h"
#include "internal/handles.h"
#include "internal/scheduler.h"

namespace lisselmark::host {

namespace {

// Turns an empty frame and a dead handle into the same HostError, so callers can use the returned
// reference without a null test.
detail::FrameRefHandle &liveFrame(const Frame &frame, const char *op) {
    detail::FrameRefHandle *h = frame ? detail::liveFrameRef(frame.handle(), op) : nullptr;
    if (!h) throw HostError(std::string(op) + ": empty or dead frame");
    return *h;
}

detail::NodeRefHandle &liveNode(const Clip &clip, const char *op) {
    detail::NodeRefHandle *h = clip ? detail::liveNodeRef(clip.handle(), op) : nullptr;
    if (!h) throw HostError(std::string(op) + ": empty or dead clip");
    return *h;
}

}  // namespace

Core::Core() : Core(CoreOptions{}) {}

Core::Core(CoreOptions options) : s_(std::make_shared<detail::CoreState>(std::move(options))) {}

Core::~Core() = default;
// Moving leaves s_ null in the source, which may then only be destroyed or assigned to.
Core::Core(Core &&) noexcept = default;
Core &Core::operator=(Core &&) noexcept = default;

const PluginInfo &Core::loadPlugin(const std::string &path, PluginApi api) {
    auto library = std::make_unique<detail::PluginLibrary>(path);
    if (api == PluginApi::Auto) {
        // A host that knows API 4 ignores the API 3 entry point of a library
        // that has both.
        if (api4::hasEntryPoint(*library))
            api = PluginApi::Api4;
        else if (api3::hasEntryPoint(*library))
            api = PluginApi::Api3;
        else
            throw HostError(path + " exports no plugin entry point");
    }
    // Auto has been resolved by now, so anything other than Api4 goes to the API 3 loader. The
    // library moves into the loader; if loading throws, its owner closes it during unwinding.
    std::unique_ptr<detail::PluginRecord> record = api == PluginApi::Api4
                                                       ? api4::loadPlugin(*s_, std::move(library), path)
                                                       : api3::loadPlugin(*s_, std::move(library), path);
    // The returned reference points into the record owned by the registry, so it stays valid as
    // long as the core's state does.
    return s_->plugins().add(std::move(record)).info;
}

std::vector<PluginInfo> Core::plugins() const { return s_->plugins().infos(); }

const PluginInfo *Core::findPlugin(std::string_view ns) const {
    const detail::PluginRecord *p = s_->plugins().find(ns);
    return p ? &p->info : nullptr;
}

const Format &Core::format(ColorFamily family, SampleType type, int bitsPerSample, int subSamplingW, int subSamplingH) {
    const Format *f = s_->formats().get(family, type, bitsPerSample, subSamplingW, subSamplingH);
    if (!f)
        throw HostError("invalid format: " + std::to_string(bitsPerSample) + " bits, subsampling " +
                        std::to_string(subSamplingW) + "/" + std::to_string(subSamplingH));
    return *f;
}

Frame Core::newFrame(const Format &format, int width, int height) {
    if (!s_->formats().owns(&format)) throw HostError("newFrame: the format does not belong to this core");
    // Subsampling values are shifts: with subSamplingW 1 the width must be a multiple of 2, with 2
    // a multiple of 4. So 1920x1081 is refused when subSamplingH is 1, because the height would
    // not divide evenly between the planes.
    if (width <= 0 || height <= 0 || width % (1 << format.subSamplingW) != 0 ||
        height % (1 << format.subSamplingH) != 0)
        throw HostError("newFrame: invalid size " + std::to_string(width) + "x" + std::to_string(height) + " for " +
                        format.name);
    auto frame = std::make_shared<detail::FrameData>(s_, format, width, height);
    // This handle is writable, unlike those getFrame returns, so the caller can fill in the new
    // frame.
    return Frame::adopt(s_->handles().newFrameRef(std::move(frame), true));
}

Clip Core::clipFromFrames(std::vector<Frame> frames, const ClipOptions &options) {
    if (frames.empty()) throw HostError("clipFromFrames: a clip needs at least one frame");
    std::vector<detail::FramePtr> data;
    data.reserve(frames.size());
    // Shares the frames instead of copying their pixels; an empty or dead one throws here.
    for (const Frame &f : frames) data.push_back(liveFrame(f, "clipFromFrames").frame);
    const detail::FrameData &first = *data.front();
    VideoInfo vi;
    // The first frame sets the format and size the others are compared with. A null format or a
    // zero size marks that property as variable.
    vi.format = options.variableFormat ? nullptr : &first.format();
    vi.width = options.variableSize ? 0 : first.width(0);
    vi.height = options.variableSize ? 0 : first.height(0);
    vi.fpsNum = options.fpsNum;
    vi.fpsDen = options.fpsDen;
    vi.numFrames = static_cast<int>(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        if (&data[i]->core() != s_.get())
            throw HostError("clipFromFrames: frame " + std::to_string(i) + " belongs to another core");
        // An empty string means that the frame fits the clip; otherwise the text names the
        // difference for the error.
        std::string mismatch = detail::frameMismatch(vi, *data[i]);
        if (!mismatch.empty()) throw HostError("clipFromFrames: frame " + std::to_string(i) + " has " + mismatch);
    }
    // Sealing waits until every frame has been accepted, so a refused call leaves the caller's
    // frames writable. Afterwards handles the caller still holds can read the frames but not
    // change them under the clip.
    for (auto &f : data) f->seal();
    frames.clear();
    auto node = std::make_shared<detail::MemoryClipNode>(s_, vi, std::move(data));
    return Clip::adopt(s_->handles().newNodeRef(std::move(node)));
}

Clip Core::clipFromSource(const VideoInfo &info, FrameSource source) {
    if (info.numFrames <= 0) throw HostError("clipFromSource: a clip needs at least one frame");
    // A null format passes unchecked; a given one must come from this core's own formats.
    if (info.format && !s_->formats().owns(info.format))
        throw HostError("clipFromSource: the format does not belong to this core");
    // The temporary Frame releases its handle when the lambda returns, while the returned FramePtr
    // keeps the frame itself alive. An empty Frame from the source becomes a null pointer, which
    // getFrame treats as a failed frame.
    auto producer = [source = std::move(source)](int n) -> detail::FramePtr {
        Frame f = source(n);
        if (!f) return nullptr;
        return liveFrame(f, "clipFromSource").frame;
    };
    auto node = std::make_shared<detail::SourceClipNode>(s_, info, std::move(producer));
    return Clip::adopt(s_->handles().newNodeRef(std::move(node)));
}

Map Core::invoke(std::string_view ns, std::string_view function, const Map &args) {
    const detail::PluginRecord *plugin = s_->plugins().find(ns);
    if (!plugin) throw HostError("no plugin with namespace '" + std::string(ns) + "'");
    const detail::FunctionRecord *f = plugin->findFunction(function);
    if (!f) throw HostError("no function '" + std::string(function) + "' in namespace '" + std::string(ns) + "'");
    Map out;
    out.data().reporter = s_->reporter();
    // Works on a copy, since setting the reporter would otherwise alter the caller's const
    // arguments.
    detail::MapData in(args.data());
    in.reporter = s_->reporter();
    // Arguments that do not fit the signature come back as an error in the result map, and the
    // function is not called. An unknown namespace or function throws instead.
    if (std::optional<std::string> refusal = detail::checkArguments(f->signature, in, f->name)) {
        out.setError(*refusal);
        return out;
    }
    f->call(in, out.data());
    return out;
}

Frame Core::getFrame(const Clip &clip, int n) {
    // Run just for its check, so that an empty or dead clip is reported under this method's name.
    liveNode(clip, "Core::getFrame");
    return clip.getFrame(n);
}

void Core::forEachFrame(const Clip &clip, int first, int count, const FrameSink &sink, int threads) {
    detail::NodeRefHandle &r = liveNode(clip, "Core::forEachFrame");
    const int frames = r.node->videoInfo().numFrames;
    // Comparing count with frames - first avoids overflow in first + count. For 100 frames, first
    // 90 with count 20 fails because 20 > 10, while first 100 with count 0 passes and delivers
    // nothing.
    if (first < 0 || count < 0 || first > frames || count > frames - first)
        throw HostError("forEachFrame: frames " + std::to_string(first) + " + " + std::to_string(count) +
                        " are out of range (the clip has " + std::to_string(frames) + ")");
    detail::PullPlan plan;
    plan.first = first;
    plan.count = count;
    plan.threads = threads > 0 ? threads : s_->defaultThreads();
    // Holds its own share of the node, so the node survives even if the sink releases or reassigns
    // the clip during the run.
    detail::NodePtr node = r.node;
    detail::pullFrames(*node, plan, [&](int n, const detail::FramePtr &frame) {
        // The handle lasts for one call of the sink; a sink that wants to keep the frame copies
        // the Frame, which creates another handle. It is read-only because the frame may be
        // shared.
        Frame f = Frame::adopt(s_->handles().newFrameRef(frame, false));
        sink(n, f);
    });
}

Counters Core::counters() const { return s_->counters(); }

int Core::defaultThreads() const { return s_->defaultThreads(); }

}  // namespace lisselmark::host
