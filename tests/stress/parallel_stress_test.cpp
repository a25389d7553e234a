// Several filters over shared source clips, hundreds of frames requested in
// shuffled order from 8 threads at once and pulled by 8 workers: every frame
// must equal the one-thread run, and nothing may stay alive afterwards.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugin_fixture.h"

namespace lisselmark::test {
namespace {

constexpr int kFrames = 200;
constexpr int kThreads = 8;

// A frame's samples, rows packed, planes back to back.
using Picture = std::vector<std::uint8_t>;

// Flattens a frame so that two frames can be compared with a plain vector ==.
Picture pictureOf(const lh::Frame& f) {
    Picture out;
    for (int p = 0; p < f.numPlanes(); ++p) {
        // Counts only the visible samples. Bytes between the end of a row and the next stride are
        // left out, since they are not part of the picture and could differ between equal frames.
        const std::size_t rowBytes = static_cast<std::size_t>(f.width(p)) * f.format().bytesPerSample;
        for (int y = 0; y < f.height(p); ++y) {
            const std::uint8_t* row = f.readPtr(p) + static_cast<std::ptrdiff_t>(y) * f.stride(p);
            out.insert(out.end(), row, row + rowBytes);
        }
    }
    return out;
}

// Filled in two steps: add stores the name and clip, and SetUp appends the expected pictures once
// all filters exist. The tests only read it, so the worker threads share it without a lock.
struct FilterCase {
    std::string name;
    lh::Clip clip;
    std::vector<Picture> expected;  // frame by frame, from one thread
};

// Run through each host interface the library offers.
class ParallelStressTest : public PluginFaceTest {
protected:
    void SetUp() override {
        PluginFaceTest::SetUp();
        const ClipShape yuv8{lh::ColorFamily::YUV, 8, 1, 1, 24, 16, kFrames};
        const ClipShape yuv10{lh::ColorFamily::YUV, 10, 1, 0, 20, 12, kFrames};
        const ClipShape gray16{lh::ColorFamily::Gray, 16, 0, 0, 16, 12, kFrames};
        const lh::Clip src8 = randomClip(yuv8, 1);
        const lh::Clip pp8 = randomClip(yuv8, 2);
        const lh::Clip src10 = randomClip(yuv10, 3, 1100);  // some samples above peak
        const lh::Clip src16 = randomClip(gray16, 4);

        add("mean", src8, [](lh::Map&) {});
        add("d2 with a wide window", src8, [](lh::Map& m) {
            m.setInt("d2", 1);
            m.setInts("diameter", {7, 3});
            m.setInt("kerns", 4);
            m.setInt("kerni", 7);
        });
        // Capturing pp8 by reference is fine because add runs the lambda before it returns.
        add("ppclip", src8, [&](lh::Map& m) { m.setClip("ppclip", pp8); });
        add("luma only", src8, [](lh::Map& m) { m.setInts("planes", {0}); });
        add("chroma only", src8, [](lh::Map& m) {
            m.setInts("planes", {2, 1});
            m.setFloats("sdev", {3.0});
            m.setFloats("idev", {20.0});
        });
        add("10-bit d2 past peak", src10, [](lh::Map& m) { m.setInt("d2", -1); });
        add("16-bit", src16, [](lh::Map& m) { m.setInts("diameter", {3}); });
        // The medians and the plane fit.
        for (int resType = 1; resType <= 3; ++resType)
            add("restype " + std::to_string(resType), src10, [resType](lh::Map& m) { m.setInt("restype", resType); });

        // A filter over a filter: its requests nest inside the host's.
        lh::Map inner;
        // The output of this first filter becomes the source clip of the next one.
        inner.setClip("clip", src8);
        inner.setInt("d2", 1);
        lh::Map innerOut = call(inner);
        ASSERT_FALSE(innerOut.hasError()) << *innerOut.error();
        add("chained", innerOut.getClip("clip"), [](lh::Map& m) { m.setInts("diameter", {3}); });

        // Runs on the calling thread, one frame after another. The index in expected is the frame
        // number, which both tests rely on.
        for (FilterCase& f : filters_)
            for (int n = 0; n < kFrames; ++n) f.expected.push_back(pictureOf(core_.getFrame(f.clip, n)));
    }

    void TearDown() override {
        // Members outlive TearDown, so without this the fixture would still hold its clips while
        // the base class tears down.
        filters_.clear();
        PluginTest::TearDown();
    }

    // Sets the source clip, lets args add the other arguments, then creates the filter. A failed
    // ASSERT leaves only this function: SetUp goes on without the case, but GoogleTest then skips
    // the test body because of the fatal failure.
    void add(const std::string& name, const lh::Clip& source, const std::function<void(lh::Map&)>& args) {
        lh::Map m;
        m.setClip("clip", source);
        args(m);
        lh::Map out = call(m);
        ASSERT_FALSE(out.hasError()) << name << ": " << *out.error();
        filters_.push_back({name, out.getClip("clip"), {}});
    }

    std::vector<FilterCase> filters_;
};

TEST_P(ParallelStressTest, ShuffledRequestsFromEightThreadsMatchTheOneThreadRun) {
    struct Job {
        std::size_t filter;
        int n;
    };
    // Every frame twice, so that the same frame is often in work on two threads.
    std::vector<Job> jobs;
    // Eleven filters with 200 frames, each twice, make 4400 jobs.
    for (std::size_t f = 0; f < filters_.size(); ++f)
        for (int n = 0; n < kFrames; ++n) jobs.insert(jobs.end(), 2, Job{f, n});
    // The fixed seed keeps the order the same from run to run; what still varies is how the
    // threads interleave.
    std::shuffle(jobs.begin(), jobs.end(), std::mt19937(7));

    // Hands out job indices. fetch_add gives each index to one thread only, and each thread stops
    // at its first index past the end, so the counter finishes at 4408.
    std::atomic<std::size_t> next{0};
    // One char per job lets threads write neighbouring results without a lock. A vector<bool>
    // packs several flags into a byte, and those writes would race.
    std::vector<char> matched(jobs.size(), 0);
    std::mutex errorsMutex;
    std::vector<std::string> errors;
    auto worker = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
            const Job& job = jobs[k];
            // An exception that left the thread function would end the whole process. Here it
            // becomes a message, and the job's matched flag stays 0.
            try {
                const Picture got = pictureOf(core_.getFrame(filters_[job.filter].clip, job.n));
                matched[k] = got == filters_[job.filter].expected[static_cast<std::size_t>(job.n)];
            } catch (const std::exception& e) {
                // Unlike the flags, push_back changes the shared vector itself, so it needs the
                // mutex.
                const std::lock_guard<std::mutex> lock(errorsMutex);
                errors.push_back(filters_[job.filter].name + " frame " + std::to_string(job.n) + ": " + e.what());
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker);
    // All threads must be joined before matched and errors are read below without a lock.
    for (std::thread& t : threads) t.join();

    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (std::size_t k = 0; k < jobs.size(); ++k)
        EXPECT_TRUE(matched[k]) << filters_[jobs[k].filter].name << " frame " << jobs[k].n;
}

TEST_P(ParallelStressTest, EightWorkersMatchTheOneThreadRun) {
    for (const FilterCase& f : filters_) {
        // Serves as both the count and the next frame number expected, so frames must arrive in
        // order from 0. It is a plain int, so the test depends on calls of the callback not
        // overlapping.
        int delivered = 0;
        core_.forEachFrame(
            f.clip, 0, kFrames,
            [&](int n, const lh::Frame& frame) {
                EXPECT_EQ(n, delivered) << f.name;
                ++delivered;
                EXPECT_TRUE(pictureOf(frame) == f.expected[static_cast<std::size_t>(n)]) << f.name << " frame " << n;
            },
            kThreads);
        // Catches a run that stops early, which the checks inside the callback cannot see.
        EXPECT_EQ(delivered, kFrames) << f.name;
    }
}

// Both tests run once for each value from pluginApis(), and SetUp builds the filters and expected
// frames anew each time.
INSTANTIATE_TEST_SUITE_P(Faces, ParallelStressTest, pluginApis(), faceTestName);

}  // namespace
}  // namespace lisselmark::test
