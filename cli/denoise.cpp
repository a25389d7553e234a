#include "denoise.h"

#include "background_writer.h"
#include "filter_arguments.h"
#include "frame_feed.h"
#include "host_frames.h"
#include "tool_errors.h"
#include "y4m/reader.h"
#include "y4m/writer.h"
#include "y4m/y4m_error.h"
#include "plugin/identity.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace lisselmark::cli {

namespace {

constexpr std::size_t kChunkBytes = std::size_t{256} << 20;

y4m::Reader openReader(std::istream& in, const std::string& label) {
    try {
        return y4m::Reader(in);
    } catch (const y4m::Y4mError& e) {
        throw y4m::Y4mError(label + ": " + e.what());
    }
}

// The length a counted stream is given. One broken after its whole frames is
// given one more, so that reading the broken frame is what stops the run.
long long countedLength(const y4m::Reader::FrameCount& count) { return count.wholeFrames + (count.cleanEnd ? 0 : 1); }

class Run {
public:
    Run(host::Core& core, const Options& options, const DenoiseStreams& streams, ProgressLine& progress)
        : core_(core), options_(options), streams_(streams), progress_(progress),
          input_(openReader(streams.input, streams.inputLabel)), inFeed_(input_, core, streams.inputLabel) {
        if (streams.ppclip) {
            ppReader_.emplace(openReader(*streams.ppclip, streams.ppclipLabel));
            ppFeed_.emplace(*ppReader_, core, streams.ppclipLabel);
        }
    }

    long long execute(int chunkFrames) {
        const long long cap = options_.frames ? *options_.frames : std::numeric_limits<int>::max();
        const auto inCount = input_.countRemainingFrames();
        std::optional<y4m::Reader::FrameCount> ppCount;
        if (ppReader_) ppCount = ppReader_->countRemainingFrames();
        if (inCount && (!ppReader_ || ppCount)) {
            filterCounted(*inCount, ppCount, cap);
        } else {
            filterInChunks(chunkFrames > 0 ? chunkFrames : defaultChunkFrames(input_.header().frameBytes(), threads()),
                           cap);
        }
        if (background_) background_->finish();
        progress_.finish();
        return written_;
    }

private:
    // A feed serves while a chunk's frames are pulled, and stops before it
    // is read from again.
    class Serving {
    public:
        Serving(FrameFeed& feed, long long end, long long ahead) : feed_(feed) { feed_.startServing(end, ahead); }
        ~Serving() { feed_.stopServing(); }
        Serving(const Serving&) = delete;
        Serving& operator=(const Serving&) = delete;

    private:
        FrameFeed& feed_;
    };

    int threads() const { return options_.threads > 0 ? options_.threads : core_.defaultThreads(); }

    // Both streams can seek and were counted: one clip of the whole length,
    // read as the filter asks for frames.
    void filterCounted(const y4m::Reader::FrameCount& inCount, const std::optional<y4m::Reader::FrameCount>& ppCount,
                       long long cap) {
        long long length = countedLength(inCount);
        long long ppLength = ppCount ? countedLength(*ppCount) : length;
        if (!inCount.cleanEnd) length = std::max(length, ppLength);
        if (ppCount && !ppCount->cleanEnd) ppLength = std::max(ppLength, length);
        length = std::min(length, cap);
        ppLength = std::min(ppLength, cap);
        progress_.setTotal(length);
        if (length == 0) {
            checkArgumentsOnly(ppLength);
        } else {
            filterChunk(0, length, ppLength);
        }
    }

    // A stream of unknown length: chunks of frames read ahead, each filtered
    // as a clip of its own. A frame read beyond each chunk tells whether it is
    // the last; the ppclip stream is read as far, and one frame further at the
    // end, so that the filter sees a length mismatch.
    void filterInChunks(long long chunk, long long cap) {
        long long start = 0;
        for (;;) {
            const long long room = cap - start;
            const long long want = std::min(chunk, room);
            const long long probe = want < room ? want + 1 : want;
            const long long have = inFeed_.readAhead(start + probe) - start;
            const long long length = std::min(have, want);
            const bool inputEnded = have < probe;
            long long ppLength = length;
            if (ppFeed_) {
                const long long ppProbe = inputEnded && !inFeed_.streamError() ? length + 1 : length;
                ppLength = ppFeed_->readAhead(start + ppProbe) - start;
                // A broken ppclip stream must stop the run with its read error.
                if (ppLength < length && ppFeed_->streamError()) ppLength = length;
                // A clip has at least one frame; any other length shows the mismatch.
                if (ppLength == 0) ppLength = length + 1;
            }
            if (length > 0) {
                filterChunk(start, length, ppLength);
            } else if (start == 0) {
                checkArgumentsOnly(ppLength);
            }
            start += length;
            if (const auto error = inFeed_.streamError()) throw y4m::Y4mError(*error);
            if (inputEnded || want == room || length == 0) return;
        }
    }

    host::Clip sourceClip(FrameFeed& feed, long long start, long long length) {
        return core_.clipFromSource(clipInfo(core_, feed.header(), static_cast<int>(length)),
                                    [&feed, start](int n) { return feed.frame(start + n); });
    }

    host::Clip createFilter(const host::Clip& clip, const host::Clip& ppclip) {
        host::Map result =
            core_.invoke(identity::kNamespace, identity::kFunctionName, filterArguments(options_.filter, clip, ppclip));
        if (const auto error = result.error()) throw FilterError(*error);
        return result.getClip("clip");
    }

    void filterChunk(long long start, long long length, long long ppLength) {
        const host::Clip clip = sourceClip(inFeed_, start, length);
        const host::Clip ppclip = ppFeed_ ? sourceClip(*ppFeed_, start, ppLength) : host::Clip();
        const host::Clip filtered = createFilter(clip, ppclip);
        writer();
        // Frames are read and made ahead of the workers: one for each and one
        // more beyond the frame being written (the feed goes further when a
        // worker asks). More only held memory: every frame made ahead is a
        // frame buffer in use.
        const long long ahead = static_cast<long long>(threads()) + 1;
        const Serving input(inFeed_, start + length, ahead);
        std::optional<Serving> pre;
        if (ppFeed_) pre.emplace(*ppFeed_, start + ppLength, ahead);
        try {
            core_.forEachFrame(
                filtered, 0, static_cast<int>(length),
                [&](int n, const host::Frame& frame) { writeFrame(start + n, frame); }, options_.threads);
        } catch (const host::FrameError& e) {
            rethrowStreamError(start + e.frame());
            throw FilterError(e.what());
        }
    }

    // No frame to filter: the filter still judges its arguments, on clips
    // whose frames are never asked for. A ppclip with frames is given a
    // different length, as it has one.
    void checkArgumentsOnly(long long ppLength) {
        const auto none = [](int) -> host::Frame { throw y4m::Y4mError("no frame to read"); };
        const host::Clip clip = core_.clipFromSource(clipInfo(core_, input_.header(), 1), none);
        host::Clip ppclip;
        if (ppFeed_) {
            ppclip = core_.clipFromSource(clipInfo(core_, ppFeed_->header(), ppLength > 0 ? 2 : 1), none);
        }
        createFilter(clip, ppclip);
        writer();
    }

    void writeFrame(long long number, const host::Frame& frame) {
        const std::string params = inFeed_.params(number);
        const auto planes = planeRows(frame);
        writer();
        std::vector<std::uint8_t> bytes = background_->buffer();
        writer_->formatFrame(params, planes.data(), bytes);
        background_->push(std::move(bytes));
        ++written_;
        inFeed_.dropBefore(number + 1);
        if (ppFeed_) ppFeed_->dropBefore(number + 1);
        progress_.update(written_);
    }

    // A frame failed: when a stream broke at or before it, that is the cause.
    void rethrowStreamError(long long failedFrame) {
        for (const FrameFeed* feed : {&inFeed_, ppFeed_ ? &*ppFeed_ : nullptr}) {
            if (!feed) continue;
            const auto frame = feed->streamErrorFrame();
            if (frame && *frame <= failedFrame) throw y4m::Y4mError(*feed->streamError());
        }
    }

    // Opens the output and writes the header, once.
    void writer() {
        if (writer_) return;
        std::ostream& out = streams_.openOutput();
        try {
            writer_.emplace(out, input_.header());
        } catch (const y4m::Y4mError& e) {
            throw OutputError(e.what());
        }
        background_.emplace(*writer_);
    }

    host::Core& core_;
    const Options& options_;
    const DenoiseStreams& streams_;
    ProgressLine& progress_;
    y4m::Reader input_;
    FrameFeed inFeed_;
    std::optional<y4m::Reader> ppReader_;
    std::optional<FrameFeed> ppFeed_;
    std::optional<y4m::Writer> writer_;
    // Frames go out on a thread of their own while the next ones are filtered.
    std::optional<BackgroundWriter> background_;
    long long written_ = 0;
};

}  // namespace

int defaultChunkFrames(std::size_t frameBytes, int threads) {
    const std::size_t byMemory = kChunkBytes / std::max<std::size_t>(frameBytes, 1);
    const std::size_t byThreads = 2 * static_cast<std::size_t>(std::max(threads, 1));
    return static_cast<int>(std::min<std::size_t>(std::max(byMemory, byThreads), 512));
}

long long denoise(host::Core& core, const Options& options, const DenoiseStreams& streams, ProgressLine& progress,
                  int chunkFrames) {
    Run run(core, options, streams, progress);
    return run.execute(chunkFrames);
}

}  // namespace lisselmark::cli
