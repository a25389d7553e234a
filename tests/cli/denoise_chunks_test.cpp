// The tool's run on streams that cannot seek, filtered in small chunks.
#include "denoise.h"
#include "tool_errors.h"
#include "direct_filter.h"
#include "y4m_test_streams.h"
#include "y4m/y4m_error.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lisselmark::cli::test {
namespace {

using y4m::test::patternStream;

constexpr int kChunk = 3;
const std::string kHeader = "YUV4MPEG2 W16 H12 F25:1 C420p12";

// Stream bytes that can be read but not sought, as from a pipe.
class PipeBuffer : public std::streambuf {
public:
    // The get area points into this object's own string, so the bytes are moved in before setg()
    // and the object has to stay where it is. That is why run() builds the ppclip buffer in place
    // with emplace().
    explicit PipeBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};

// Compares the tool's loop, fed kChunk frames at a time, with DirectFilter, which gets the whole
// clip at once. Both use the core that direct owns, and out holds the last run's output.
class ChunkedRun : public ::testing::Test {
protected:
    // Runs the tool's loop; `written` gets the output, also when it throws.
    void run(const std::string& input, const std::string* ppclip, Options options = {}) {
        PipeBuffer inBuffer(input);
        std::istream in(&inBuffer);
        std::optional<PipeBuffer> ppBuffer;
        std::optional<std::istream> pp;
        if (ppclip) {
            ppBuffer.emplace(*ppclip);
            pp.emplace(&*ppBuffer);
        }
        // Some tests call run() several times, so the earlier output is dropped first.
        out.str("");
        ProgressLine progress(out, false, std::nullopt);
        const DenoiseStreams streams{in, "input", pp ? &*pp : nullptr, "ppclip",
                                     [this]() -> std::ostream& { return out; }};
        denoise(direct.core(), options, streams, progress, kChunk);
    }

    std::vector<y4m::Frame> expected(const std::string& input, const std::string* ppclip = nullptr) {
        const Stream pre = ppclip ? parse(*ppclip) : Stream{};
        return direct.run(parse(input), host::Map(), ppclip ? &pre : nullptr);
    }

    // The output's frames equal the first `count` of `reference`.
    void expectFrames(const std::vector<y4m::Frame>& reference, std::size_t count) {
        const Stream written = parse(out.str());
        // The assertion stops here on a wrong count, before the loop could index past the written
        // frames.
        ASSERT_EQ(written.frames.size(), count);
        for (std::size_t n = 0; n < count; ++n) EXPECT_EQ(written.frames[n].data, reference[n].data) << "frame " << n;
    }

    DirectFilter direct;
    std::ostringstream out;
};

TEST_F(ChunkedRun, GivesTheFramesOfOneClipAtEveryChunkBoundary) {
    // With chunks of three, these counts give a partial first chunk (1, 2), whole chunks only (3,
    // 6) and one frame left over (4, 7).
    for (int frames : {1, 2, 3, 4, 6, 7}) {
        SCOPED_TRACE(frames);
        const std::string input = patternStream(kHeader, frames);
        run(input, nullptr);
        expectFrames(expected(input), static_cast<std::size_t>(frames));

        // Both streams share the header and the frame size, so cutting at the input's length
        // leaves exactly `frames` whole frames.
        const std::string pre = patternStream(kHeader, frames + 1).substr(0, input.size());
        run(input, &pre);
        expectFrames(expected(input, &pre), static_cast<std::size_t>(frames));
    }
}

TEST_F(ChunkedRun, FramesOptionCutsBothStreams) {
    const std::string input = patternStream(kHeader, 7);
    const std::string pre = patternStream(kHeader, 9);
    Options options;
    // The cut at 5 comes before either stream ends, so their different lengths, 7 and 9, do not
    // cause a refusal.
    options.frames = 5;
    run(input, &pre, options);
    const Stream longPre = parse(pre);
    Stream cutPre = longPre;
    // The direct run needs clips of equal length. It filters all seven frames, and the first five
    // must match the shortened run.
    cutPre.frames.resize(7);
    expectFrames(direct.run(parse(input), host::Map(), &cutPre), 5);
}

TEST_F(ChunkedRun, PpclipOfAnotherLengthIsRefusedAtTheChunkThatShowsIt) {
    const std::string input = patternStream(kHeader, 7);
    // The input falls into chunks of 3, 3 and 1. Lengths 6 and 8 differ from it only in the third
    // chunk, after six frames are written; length 2 already differs in the first.
    for (int ppFrames : {6, 8, 2}) {
        SCOPED_TRACE(ppFrames);
        const std::string pre = patternStream(kHeader, ppFrames);
        try {
            run(input, &pre);
            ADD_FAILURE() << "accepted";
        } catch (const FilterError& e) {
            EXPECT_STREQ(e.what(), "Lisselmark: clip and ppclip must have the same number of frames.");
        }
        // The chunks before the one that shows it were written; when that is
        // the first, nothing was.
        if (ppFrames == 2) {
            // Not even a stream header has been written at this point.
            EXPECT_EQ(out.str(), "");
        } else {
            EXPECT_EQ(parse(out.str()).frames.size(), 6u);
        }
    }
}

TEST_F(ChunkedRun, BrokenStreamStopsAfterItsWholeFrames) {
    const std::string input = patternStream(kHeader, 7);
    // The 1 is the newline that ends the stream header; the rest divides evenly into seven frames.
    const std::size_t frameLength = (input.size() - kHeader.size() - 1) / 7;
    // Frames 0 to 3 stay whole, followed by the five characters of the word FRAME.
    const std::string cut = input.substr(0, input.size() - 3 * frameLength + 5);  // inside frame 4's header
    const std::vector<y4m::Frame> reference = expected(input);
    try {
        run(cut, nullptr);
        ADD_FAILURE() << "accepted";
    } catch (const y4m::Y4mError& e) {
        // rfind() at position 0 tests for a prefix, so the rest of the message may vary.
        EXPECT_EQ(std::string(e.what()).rfind("input: frame 4: truncated frame", 0), 0u) << e.what();
    }
    // Frame 3 belongs to the second chunk, the one that breaks, and must still be written.
    expectFrames(reference, 4);

    try {
        // The same cut on the ppclip: the message must name that stream, and the four complete
        // pairs still come out.
        run(input, &cut);
        ADD_FAILURE() << "accepted";
    } catch (const y4m::Y4mError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ppclip: frame 4: truncated frame", 0), 0u) << e.what();
    }
    const Stream written = parse(out.str());
    EXPECT_EQ(written.frames.size(), 4u);
}

}  // namespace
}  // namespace lisselmark::cli::test
