// Frame operations of the API 4 table.
#include "api4/api4_functions.h"
#include "api4/api4_support.h"
#include "internal/face_frames.h"

namespace lisselmark::host::api4 {

namespace {

// Supplies detail::FrameOps with this face's types and its two format conversions. The functions
// below forward to the resulting Ops, each passing its own name as the op text.
struct FrameFace {
    using Frame = VSFrame;
    using Format = VSVideoFormat;
    using Map = VSMap;
    using Core = VSCore;
    // The two-argument toVS returns a value kept by the core, one per host format, so the pointer
    // outlives this call and is not the caller's to free.
    static const VSVideoFormat *formatOf(CoreState &core, const lisselmark::host::Format *format) {
        return toVS(core, format);
    }
    // Null means that the format was null, undefined or inconsistent and that the core has already
    // been told under op, so a caller only has to stop.
    static const lisselmark::host::Format *hostFormat(CoreState &core, const VSVideoFormat *format, const char *op) {
        return fromVS(core, format, op);
    }
};

using Ops = detail::FrameOps<FrameFace>;

}  // namespace

VSFrame *VS_CC newVideoFrame(const VSVideoFormat *format, int width, int height, const VSFrame *propSrc,
                             VSCore *core) noexcept {
    return Ops::newFrame(format, width, height, propSrc, core, "newVideoFrame");
}

// Neither planeSrc nor planes carries a length. The API expects one entry in each for every plane
// of format, so three entries for YUV and one for gray.
VSFrame *VS_CC newVideoFrame2(const VSVideoFormat *format, int width, int height, const VSFrame **planeSrc,
                              const int *planes, const VSFrame *propSrc, VSCore *core) noexcept {
    return Ops::newFrame2(format, width, height, planeSrc, planes, propSrc, core, "newVideoFrame2");
}

const VSFrame *VS_CC addFrameRef(const VSFrame *f) noexcept { return Ops::addRef(f, "addFrameRef"); }

void VS_CC freeFrame(const VSFrame *f) noexcept { Ops::free(f, "freeFrame"); }

const uint8_t *VS_CC getReadPtr(const VSFrame *f, int plane) noexcept { return Ops::readPtr(f, plane, "getReadPtr"); }

uint8_t *VS_CC getWritePtr(VSFrame *f, int plane) noexcept { return Ops::writePtr(f, plane, "getWritePtr"); }

ptrdiff_t VS_CC getStride(const VSFrame *f, int plane) noexcept { return Ops::stride(f, plane, "getStride"); }

int VS_CC getFrameWidth(const VSFrame *f, int plane) noexcept { return Ops::width(f, plane, "getFrameWidth"); }

int VS_CC getFrameHeight(const VSFrame *f, int plane) noexcept { return Ops::height(f, plane, "getFrameHeight"); }

// Returns a pointer rather than a value, which is why FrameFace needs the core-kept conversion
// instead of formatValue.
const VSVideoFormat *VS_CC getVideoFrameFormat(const VSFrame *f) noexcept {
    return Ops::format(f, "getVideoFrameFormat");
}

const VSMap *VS_CC getFramePropertiesRO(const VSFrame *f) noexcept { return Ops::propsRO(f, "getFramePropertiesRO"); }

VSMap *VS_CC getFramePropertiesRW(VSFrame *f) noexcept { return Ops::propsRW(f, "getFramePropertiesRW"); }

}  // namespace lisselmark::host::api4
