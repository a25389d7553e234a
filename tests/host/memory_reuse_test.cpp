// Handles and plane memory are reused, so that a long run holds no more
// memory than a short one, while freed handles are still caught for a while.
#include <cstdint>
#include <new>

#include "host_test_support.h"
#include "internal/handles.h"
#include "internal/plane_buffers.h"

namespace hosttest {
namespace {

using lisselmark::host::detail::FrameRefHandle;
using lisselmark::host::detail::HandlePool;
using lisselmark::host::detail::PlaneBuffers;

TEST_F(HostTest, AFreedHandleIsHandedOutAgainOnlyAfterTheQuarantine) {
    const lh::Format &gray = core.format(lh::ColorFamily::Gray, lh::SampleType::Integer, 8);
    const void *first = core.newFrame(gray, 2, 2).handle();  // freed at once
    constexpr size_t kQuarantine = HandlePool<FrameRefHandle>::kQuarantine;
    for (size_t i = 0; i < kQuarantine; ++i) {
        const lh::Frame frame = core.newFrame(gray, 2, 2);
        if (frame.handle() == first) FAIL() << "reused after " << i << " others were freed";
    }
    EXPECT_EQ(core.newFrame(gray, 2, 2).handle(), first);
    // A run of any length keeps at most the quarantine's worth of husks.
    lh::Frame kept = core.newFrame(gray, 2, 2);
    for (size_t i = 0; i < 3 * kQuarantine; ++i) {
        lh::Frame frame = core.newFrame(gray, 2, 2);
        EXPECT_NE(frame.handle(), kept.handle());
    }
    EXPECT_EQ(core.counters().frameRefs, 1);
}

TEST(PlaneBuffers, ServeTheNewestOfASizeAndKeepWithinTheirBudget) {
    PlaneBuffers buffers(3 * 4096);
    auto a = buffers.take(4096);
    auto b = buffers.take(4096);
    auto c = buffers.take(8192);
    const std::uint8_t *const bAt = b.get();
    const std::uint8_t *const cAt = c.get();
    buffers.give(std::move(a), 4096);
    buffers.give(std::move(b), 4096);
    EXPECT_EQ(buffers.keptBytes(), 8192u);
    auto other = buffers.take(64);  // no size of its own kept: a new one
    EXPECT_EQ(buffers.keptBytes(), 8192u);
    auto again = buffers.take(4096);
    EXPECT_EQ(again.get(), bAt);
    EXPECT_EQ(buffers.keptBytes(), 4096u);
    buffers.give(std::move(again), 4096);
    // 8192 more would pass the budget: the oldest (a) goes.
    buffers.give(std::move(c), 8192);
    EXPECT_EQ(buffers.keptBytes(), 3 * 4096u);
    EXPECT_EQ(buffers.take(8192).get(), cAt);
    EXPECT_EQ(buffers.take(4096).get(), bAt);
    EXPECT_EQ(buffers.keptBytes(), 0u);
    // One larger than the whole budget is never kept.
    buffers.give(buffers.take(4 * 4096), 4 * 4096);
    EXPECT_EQ(buffers.keptBytes(), 0u);
}

TEST(PlaneBuffers, RefuseWhatWouldPassTheirLimitAfterFreeingWhatTheyKeep) {
    PlaneBuffers buffers(8 * 4096, 3 * 4096);
    auto a = buffers.take(4096);
    auto b = buffers.take(4096);
    EXPECT_THROW(buffers.take(2 * 4096), std::bad_alloc);
    buffers.give(std::move(a), 4096);
    EXPECT_EQ(buffers.keptBytes(), 4096u);
    // Taken and kept bytes count: the kept buffer goes to make room.
    auto c = buffers.take(2 * 4096);
    EXPECT_EQ(buffers.keptBytes(), 0u);
    EXPECT_THROW(buffers.take(64), std::bad_alloc);
    buffers.give(std::move(b), 4096);
    EXPECT_NE(buffers.take(4096), nullptr);  // the buffer of b again, within the limit
}

TEST_F(HostTest, AFreedFramesPlanesServeTheNextFrameOfItsSize) {
    const lh::Format &yuv = core.format(lh::ColorFamily::YUV, lh::SampleType::Integer, 8, 1, 1);
    const std::uint8_t *luma = nullptr;
    {
        const lh::Frame frame = core.newFrame(yuv, 64, 32);
        luma = frame.readPtr(0);
    }
    const lh::Frame next = core.newFrame(yuv, 64, 32);
    // Under AddressSanitizer nothing is kept, and its own quarantine keeps
    // the freed plane from coming back.
    EXPECT_EQ(next.readPtr(0) == luma, PlaneBuffers::kDefaultKeptBytes > 0);
    EXPECT_EQ(core.counters().frames, 1);
}

}  // namespace
}  // namespace hosttest
