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

// A stream whose length is not known in advance (a pipe) is filtered as a
// clip of this many frames, and stops where it ends.
constexpr long long kUncountedLength = std::numeric_limits<int>::max();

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

    // Both streams are read once, in order, whether they can seek or not, and
    // a frame is read only shortly before it is filtered. Where the input can
    // seek it is counted first, so that the progress line knows the total and
    // a whole ppclip of another length is refused before anything is written.
    long long execute() {
        const long long cap = options_.frames ? *options_.frames : kUncountedLength;
        const auto inCount = input_.countRemainingFrames();
        const long long length = inCount ? std::min(countedLength(*inCount), cap) : cap;
        if (inCount) progress_.setTotal(length);
        // The output's length is known only when the input is whole.
        if (inCount && inCount->cleanEnd) outputLength_ = length;
        const std::optional<long long> ppLength = wholePpclipLength(inCount, cap);

        long long end = 0;
        if (length == 0) {
            checkArgumentsOnly(ppLength.value_or(0));
        } else {
            end = filterUntilEnd(length, ppLength.value_or(length), inCount.has_value());
        }
        // A cut takes no more of the ppclip than of the input.
        if (!(options_.frames && end == *options_.frames)) checkPpclipEnds(end);
        if (background_) background_->finish();
        progress_.finish();
        return written_;
    }

private:
    // A feed serves while the clip's frames are pulled, and stops before it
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

    // The ppclip's length, up to the cut, when both streams are counted and
    // whole: the filter then judges the lengths before any frame is made.
    std::optional<long long> wholePpclipLength(const std::optional<y4m::Reader::FrameCount>& inCount,
                                               long long cap) {
        if (!ppReader_ || !inCount || !inCount->cleanEnd) return std::nullopt;
        const auto ppCount = ppReader_->countRemainingFrames();
        if (!ppCount || !ppCount->cleanEnd) return std::nullopt;
        return std::min(ppCount->wholeFrames, cap);
    }

    // Filters frames from 0 until `length`, or until the input ends when that
    // comes first; returns the frames filtered. A counted input holds all of
    // them. The ppclip is declared `ppLength` frames.
    long long filterUntilEnd(long long length, long long ppLength, bool counted) {
        if (ppLength == 0) throw noPpclipFrames();
        const host::Clip clip = sourceClip(inFeed_, length);
        const host::Clip ppclip = ppFeed_ ? sourceClip(*ppFeed_, ppLength) : host::Clip();
        const host::Clip filtered = createFilter(clip, ppclip);
        writer();
        std::optional<host::FrameError> stop;
        {
            // Frames are read and made ahead of the workers: one for each and
            // one more beyond the frame being written (the feed goes further
            // when a worker asks). More only held memory: every frame made
            // ahead is a frame buffer in use.
            const long long ahead = static_cast<long long>(threads()) + 1;
            const Serving input(inFeed_, length, ahead);
            std::optional<Serving> pre;
            if (ppFeed_) pre.emplace(*ppFeed_, length, ahead);
            try {
                core_.forEachFrame(
                    filtered, 0, static_cast<int>(length),
                    [&](int n, const host::Frame& frame) { writeFrame(n, frame); }, options_.threads);
            } catch (const host::FrameError& e) {
                stop = e;
            }
        }
        if (!stop) return length;
        const long long failed = stop->frame();
        // The first frame that failed: a stream broken at or before it is the
        // cause; then a stream that ended there.
        rethrowStreamError(inFeed_, failed);
        if (inFeed_.cleanEnd() == failed) {
            if (counted) throw y4m::Y4mError(stop->what());  // the file changed since it was counted
            return failed;
        }
        if (ppFeed_) {
            rethrowStreamError(*ppFeed_, failed);
            if (ppFeed_->cleanEnd() == failed) refuseOtherLength(failed);
        }
        throw FilterError(stop->what());
    }

    // The input ended after `end` frames: so must the ppclip, with every
    // frame it holds whole. It is read to its end to tell.
    void checkPpclipEnds(long long end) {
        if (!ppFeed_) return;
        const std::optional<long long> ppEnd = ppFeed_->readToEnd();
        rethrowStreamError(*ppFeed_, std::numeric_limits<long long>::max());
        if (ppEnd != end) refuseOtherLength(*ppEnd);
    }

    // The ppclip ended cleanly after `ppFrames` frames, where the input's
    // length differs: the filter's refusal of clips of other lengths.
    [[noreturn]] void refuseOtherLength(long long ppFrames) {
        if (ppFrames == 0) throw noPpclipFrames();
        checkArgumentsOnly(1);
        throw std::logic_error("the filter accepted a ppclip of another length");
    }

    y4m::Y4mError noPpclipFrames() const {
        return y4m::Y4mError(streams_.ppclipLabel + ": the ppclip stream has no frames");
    }

    host::Clip sourceClip(FrameFeed& feed, long long length) {
        return core_.clipFromSource(clipInfo(core_, feed.header(), static_cast<int>(length)),
                                    [&feed](int n) { return feed.frame(n); });
    }

    host::Clip createFilter(const host::Clip& clip, const host::Clip& ppclip) {
        host::Map result =
            core_.invoke(identity::kNamespace, identity::kFunctionName, filterArguments(options_.filter, clip, ppclip));
        if (const auto error = result.error()) throw FilterError(*error);
        return result.getClip("clip");
    }

    // No frame to filter: the filter still judges its arguments, on clips
    // whose frames are never asked for. A ppclip with frames is given a
    // different length, as it has one.
    void checkArgumentsOnly(long long ppFrames) {
        const auto none = [](int) -> host::Frame { throw y4m::Y4mError("no frame to read"); };
        const host::Clip clip = core_.clipFromSource(clipInfo(core_, input_.header(), 1), none);
        host::Clip ppclip;
        if (ppFeed_) {
            ppclip = core_.clipFromSource(clipInfo(core_, ppFeed_->header(), ppFrames > 0 ? 2 : 1), none);
        }
        createFilter(clip, ppclip);
        writer();
    }

    void writeFrame(long long number, const host::Frame& frame) {
        writer();
        background_->push(inFeed_.params(number), frame);
        ++written_;
        inFeed_.dropBefore(number + 1);
        if (ppFeed_) ppFeed_->dropBefore(number + 1);
        progress_.update(written_);
    }

    // When the stream broke at or before `frame`, that is the cause.
    static void rethrowStreamError(const FrameFeed& feed, long long frame) {
        const auto broken = feed.streamErrorFrame();
        if (broken && *broken <= frame) throw y4m::Y4mError(*feed.streamError());
    }

    // Opens the output and writes the header, once.
    void writer() {
        if (writer_) return;
        std::ostream& out = streams_.openOutput();
        try {
            writer_.emplace(out, y4m::withLength(input_.header(), outputLength_));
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
    std::optional<long long> outputLength_;  // the frames the output will hold, when known
};

}  // namespace

long long denoise(host::Core& core, const Options& options, const DenoiseStreams& streams, ProgressLine& progress) {
    Run run(core, options, streams, progress);
    return run.execute();
}

}  // namespace lisselmark::cli
