// The tool's run on streams that cannot seek, which it reads as it filters.
#include "denoise.h"
#include "tool_errors.h"
#include "direct_filter.h"
#include "y4m_test_streams.h"
#include "y4m/y4m_error.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

namespace lisselmark::cli::test {
namespace {

using y4m::test::patternStream;

// Without the line's newline, which is why the size sums below subtract one more byte.
const std::string kHeader = "YUV4MPEG2 W16 H12 F25:1 C420p12";

// Stream bytes that can be read but not sought, as from a pipe.
class PipeBuffer : public std::streambuf {
public:
    // The get area points into the object's own copy of the bytes, so it is set only after the
    // move. Seeking fails because the seek functions of std::streambuf are not overridden and
    // their defaults report failure; at the end of the bytes the default underflow gives end of
    // file.
    explicit PipeBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};

// Runs the tool's loop on unseekable input and compares its output with the filter run directly on
// the parsed streams. Both go through the core of `direct`, so they use the same loaded plugin.
class StreamRun : public ::testing::Test {
protected:
    // Runs the tool's loop; `written` gets the output, also when it throws.
    void run(const std::string& input, const std::string* ppclip, Options options = {}) {
        PipeBuffer inBuffer(input);
        std::istream in(&inBuffer);
        std::optional<PipeBuffer> ppBuffer;
        std::optional<std::istream> pp;
        if (ppclip) {
            // Built in place, since the stream made next keeps a pointer to this buffer and the
            // buffer points into its own string.
            ppBuffer.emplace(*ppclip);
            pp.emplace(&*ppBuffer);
        }
        // A test may call run() several times; without this the new output would be appended to
        // that of the run before.
        out.str("");
        ProgressLine progress(out, false, std::nullopt);
        const DenoiseStreams streams{in, "input", pp ? &*pp : nullptr, "ppclip",
                                     [this]() -> std::ostream& { return out; }};
        denoise(direct.core(), options, streams, progress);
    }

    std::vector<y4m::Frame> expected(const std::string& input, const std::string* ppclip = nullptr) {
        const Stream pre = ppclip ? parse(*ppclip) : Stream{};
        return direct.run(parse(input), host::Map(), ppclip ? &pre : nullptr);
    }

    // The output's frames equal the first `count` of `reference`.
    void expectFrames(const std::vector<y4m::Frame>& reference, std::size_t count) {
        // `reference` may be longer than `count` but not shorter, as it is indexed up to `count`.
        // Parsing the output also requires its header to be there, even after a run that threw.
        const Stream written = parse(out.str());
        ASSERT_EQ(written.frames.size(), count);
        for (std::size_t n = 0; n < count; ++n) EXPECT_EQ(written.frames[n].data, reference[n].data) << "frame " << n;
    }

    DirectFilter direct;
    std::ostringstream out;
};

TEST_F(StreamRun, GivesTheFramesOfOneClipAtEveryLength) {
    for (int frames : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(frames);
        const std::string input = patternStream(kHeader, frames);
        run(input, nullptr);
        expectFrames(expected(input), static_cast<std::size_t>(frames));

        // Cutting a stream one frame longer to the input's size leaves as many whole frames as the
        // input has, since header and frame sizes agree.
        const std::string pre = patternStream(kHeader, frames + 1).substr(0, input.size());
        run(input, &pre);
        expectFrames(expected(input, &pre), static_cast<std::size_t>(frames));
    }
}

TEST_F(StreamRun, FramesOptionCutsBothStreams) {
    const std::string input = patternStream(kHeader, 7);
    const std::string pre = patternStream(kHeader, 9);
    Options options;
    // The streams have 7 and 9 frames, which would be refused if run to their ends; stopping at 5
    // comes before either ends, so the run must succeed.
    options.frames = 5;
    run(input, &pre, options);
    const Stream longPre = parse(pre);
    Stream cutPre = longPre;
    // The direct run needs clips of equal length, so the ppclip is cut to the input's 7 frames and
    // not to 5. The first five results must therefore match those of a run that had the later
    // frames too.
    cutPre.frames.resize(7);
    expectFrames(direct.run(parse(input), host::Map(), &cutPre), 5);
}

TEST_F(StreamRun, PpclipOfAnotherLengthIsRefusedWhereTheShorterEnds) {
    const std::string input = patternStream(kHeader, 7);
    // The input serves as its own ppclip here, while the runs below use patterns of other lengths.
    // Comparing them relies on a pattern's frame n being the same whatever the stream's length.
    const std::vector<y4m::Frame> reference = expected(input, &input);
    // One frame short, one too many, and far too short: 6, 7 and 2 frames are expected in the
    // output before the error.
    for (int ppFrames : {6, 8, 2}) {
        SCOPED_TRACE(ppFrames);
        const std::string pre = patternStream(kHeader, ppFrames);
        try {
            run(input, &pre);
            ADD_FAILURE() << "accepted";
        } catch (const FilterError& e) {
            EXPECT_STREQ(e.what(), "Lisselmark: clip and ppclip must have the same number of frames.");
        }
        // Neither stream can be counted: the frames both have are written.
        expectFrames(reference, static_cast<std::size_t>(std::min(ppFrames, 7)));
    }
    // A ppclip with a header but no frames is reported as a fault of that stream, a Y4mError, and
    // not as a mismatch of lengths.
    const std::string none = patternStream(kHeader, 0);
    try {
        run(input, &none);
        ADD_FAILURE() << "accepted";
    } catch (const y4m::Y4mError& e) {
        EXPECT_STREQ(e.what(), "ppclip: the ppclip stream has no frames");
    }
}

TEST_F(StreamRun, BrokenStreamStopsAfterItsWholeFrames) {
    const std::string input = patternStream(kHeader, 7);
    const std::size_t frameLength = (input.size() - kHeader.size() - 1) / 7;
    // Taking away three frames and giving back 5 bytes leaves frames 0 to 3 whole and the fifth,
    // number 4, just begun.
    const std::string cut = input.substr(0, input.size() - 3 * frameLength + 5);  // inside frame 4's header
    const std::vector<y4m::Frame> reference = expected(input);
    try {
        run(cut, nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const y4m::Y4mError& e) {
        // rfind with position 0 matches only at the start, so the message may go on with details
        // that are not fixed here.
        EXPECT_EQ(std::string(e.what()).rfind("input: frame 4: truncated frame", 0), 0u) << e.what();
    }
    expectFrames(reference, 4);

    try {
        run(input, &cut);
        ADD_FAILURE() << "accepted";
    } catch (const y4m::Y4mError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ppclip: frame 4: truncated frame", 0), 0u) << e.what();
    }
    // Only the number of frames is checked: `reference` was made without a ppclip, so it is not
    // the result to expect from this run.
    const Stream written = parse(out.str());
    EXPECT_EQ(written.frames.size(), 4u);
}

TEST(OutOfMemory, EndsTheRunWithTheFramesBeforeItWhole) {
    // Frames of the host's own memory are capped below what one run needs,
    // at every thread count: the host's frames, the tool's and the filter's
    // all come from there.
    const std::string header = "YUV4MPEG2 W64 H48 C444";
    const std::string input = patternStream(header, 12);
    DirectFilter unlimited;
    const std::vector<y4m::Frame> reference = unlimited.run(parse(input), host::Map());
    // One thread needs room for three frames (input, ppclip's read ahead,
    // output), more threads more.
    const std::pair<int, std::size_t> runs[] = {{1, 1}, {1, 2}, {8, 1}, {8, 3}, {8, 6}};
    for (const auto& [threads, frames] : runs) {
        {
            SCOPED_TRACE(std::to_string(threads) + " threads, room for " + std::to_string(frames) + " frames");
            host::CoreOptions options;
            // Three 4:4:4 planes of 48 rows, 128 bytes apart, take 18432 bytes a frame; room for 6
            // frames is thus 110592 bytes.
            options.frameMemoryLimit = frames * 3 * 128 * 48;  // planes of 64 samples are 128 bytes apart
            DirectFilter limited(options);
            PipeBuffer inBuffer(input);
            std::istream in(&inBuffer);
            std::ostringstream out;
            ProgressLine progress(out, false, std::nullopt);
            const DenoiseStreams streams{in, "input", nullptr, "", [&out]() -> std::ostream& { return out; }};
            Options runOptions;
            runOptions.threads = threads;
            EXPECT_THROW(denoise(limited.core(), runOptions, streams, progress), std::bad_alloc);
            const Stream written = parse(out.str());
            // The run must stop short of all 12 frames, but how many it wrote is left open, and
            // none is allowed.
            ASSERT_LT(written.frames.size(), reference.size());
            for (std::size_t n = 0; n < written.frames.size(); ++n) {
                EXPECT_EQ(written.frames[n].data, reference[n].data) << "frame " << n;
            }
            // The bytes of one frame in the stream, its FRAME line included. The output must be
            // the header line plus a whole multiple of this; with no frame written, the header
            // line alone.
            const std::size_t frameBytes = (input.size() - header.size() - 1) / 12;
            EXPECT_EQ(out.str().size(), header.size() + 1 + frameBytes * written.frames.size())
                << "a frame written in part";
        }
    }
}

}  // namespace
}  // namespace lisselmark::cli::test
