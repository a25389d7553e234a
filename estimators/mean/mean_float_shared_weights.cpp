// The weighted mean of a float plane's middle column stretch where the
// window centres are the plane's own samples, every sample is finite and d2
// is off; compiled once per vector level.
//
// The weight that output p gives its window sample p + f is the one that
// output p + f gives p: the difference is negated, which leaves its table
// index alone, and the spatial entry of -f is that of f (the table is
// point-symmetric, as the table builders make it). So only the forward
// offsets f (later than the centre in visiting order) are looked up: row y's
// weights for them are formed first, for every p of a column strip that
// needs them, and kept for r + 1 rows; the outputs of row y then read each
// tap's weight back, the backward tap -f from row y - fy at p - f. The
// centre's difference is 0, so its weight is one product for the plane.
//
// Each weight is formed as the scalar walk forms it, and the outputs sum
// them in the walk's order with one fused multiply-add per tap, so the
// output is bit-identical to the walk's. The strips keep the kept weights
// within a few hundred kilobytes, and ask for the rows they reach next
// ahead (platform/prefetch.h).

#include "estimators/mean/mean_float_shared_weights.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "estimators/mean/mean_float_lanes.h"
#include "estimators/mean/mean_middle_stretch.h"
#include "platform/aligned_memory.h"
#include "platform/prefetch.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

using float_mean::Plane;

// Vectors of outputs summed side by side: four, except with AVX2's four
// lanes, where four vectors ran slower than two (sixteen registers).
constexpr int kGroupVectors = kLanes == 4 ? 2 : 4;

// The bytes of weights a strip keeps at most.
constexpr std::size_t kKeptBytes = 384 * 1024;

// One column strip's kept weights: for forward offset number k (tap
// centre + 1 + k) and row y, the weight of output x at buffer
// [(k * rows + y % rows) * stride + x - first]. Columns first, first +
// kLanes, ... lie on vector boundaries, and so do the strip's output groups.
// The plane rows y - r to y + r, columns begin - r to end + r - 1, are kept
// widened to double as well (at samples[(y % (2r + 1)) * stride + x - first]),
// so that the taps load them without converting each time.
struct Strip {
    int begin, end;  // output columns
    int first;       // begin - 8, at most begin - r
    int rows;        // r + 1
    std::ptrdiff_t stride;
    double* weights;
    double* samples;

    double* row(int k, int y) const { return weights + (k * rows + y % rows) * stride - first; }
    double* sampleRow(int y) const { return samples + (y % (2 * rows - 1)) * stride - first; }
};

// Calls body(q) for vectors of columns q to q + kLanes - 1 that cover qBegin
// to qEnd - 1 (at least kLanes), all but the first and last on the strip's
// vector boundaries. No column is left out; some are done twice.
template <class Body>
[[gnu::always_inline]] inline void coverColumns(const Strip& s, int qBegin, int qEnd, Body&& body) {
    body(qBegin);
    int q = s.first + ((qBegin - s.first) / kLanes + 1) * kLanes;
    // Two vectors a turn: the loop's own instructions are a large part of
    // so short a body.
    for (; q + 2 * kLanes <= qEnd; q += 2 * kLanes) {
        body(q);
        body(q + kLanes);
    }
    for (; q + kLanes <= qEnd; q += kLanes) body(q);
    if (q < qEnd) body(qEnd - kLanes);
}

// Weights of forward offset number k for row y, at every column the strip's
// outputs read them from: the table indices of a row first, then their
// entries, so that no index has to move from a vector lane to an address.
template <int FixedD>
void formForwardWeights(const Plane& p, const Strip& s, int y, int k, std::int32_t* indices) {
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const int tap = (d * d) / 2 + 1 + k;
    const int fy = tap / d - r, fx = tap % d - r;
    // Columns of both uses: p for output p's forward tap, p - f for output
    // p's backward tap (p from begin to end - 1). Both samples lie in the plane.
    const int qBegin = s.begin - std::max(fx, 0), qEnd = s.end - std::min(fx, 0);
    const double* centres = s.sampleRow(y);
    const double* partners = s.sampleRow(y + fy) + fx;
    const Doubles limit = splat(p.peak);
    std::int32_t* index = indices - s.first;
    coverColumns(s, qBegin, qEnd, [&](int q) {
        const Doubles delta = load(centres + q) - load(partners + q);
        storeInts(index + q, float_mean::tableDistance(delta, limit));
    });
    double* out = s.row(k, y);
    const Doubles spatial = splat(p.spatial[tap]);
    coverColumns(s, qBegin, qEnd,
                 [&](int q) { store(out + q, spatial * lookupStored(p.diffCentre, index + q)); });
}

// Output samples x to x + kLanes * Vectors - 1 of row y, whose windows span
// all d columns and the window rows iBegin to iEnd - 1.
template <int Vectors, int FixedD>
void sharedGroup(const Plane& p, const Strip& s, int x, int y, int iBegin, int iEnd, Doubles centreWeight) {
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const int centreTap = (d * d) / 2;
    // Consecutive forward taps are consecutive offsets, a block of kept rows
    // apart; consecutive backward taps one offset back and one column on.
    const std::ptrdiff_t block = s.rows * s.stride;
    Doubles acc[Vectors], weightSum[Vectors];
    for (int v = 0; v < Vectors; ++v) acc[v] = weightSum[v] = zeros();
    const auto add = [&](const double* samples, Doubles w, int v) {
        acc[v] = mulAdd(w, load(samples + kLanes * v), acc[v]);
        weightSum[v] = weightSum[v] + w;
    };
    for (int i = iBegin; i < iEnd; ++i) {
        const int oy = i - r;
        const double* samples = s.sampleRow(y + oy) + x - r;
        const int rowTap = i * d;
        // Taps j < backEnd are backward, j >= forwardBegin forward; the
        // centre lies between them in the middle row.
        const int backEnd = oy < 0 ? d : oy == 0 ? r : 0;
        const int forwardBegin = oy > 0 ? 0 : oy == 0 ? r + 1 : d;
        if (backEnd > 0) {
            const double* w = s.row(centreTap - 1 - rowTap, y + oy) + x - r;
            for (int j = 0; j < backEnd; ++j, w += 1 - block)
                for (int v = 0; v < Vectors; ++v) add(samples + j, load(w + kLanes * v), v);
        }
        if (oy == 0)
            for (int v = 0; v < Vectors; ++v) add(samples + r, centreWeight, v);
        if (forwardBegin < d) {
            const double* w = s.row(rowTap + forwardBegin - centreTap - 1, y) + x;
            for (int j = forwardBegin; j < d; ++j, w += block)
                for (int v = 0; v < Vectors; ++v) add(samples + j, load(w + kLanes * v), v);
        }
    }
    // Every centre is finite.
    const Mask all = maskOfLanes((1u << kLanes) - 1);
    for (int v = 0; v < Vectors; ++v) float_mean::storeMeans(p, x + kLanes * v, y, acc[v], weightSum[v], all);
}

template <int FixedD>
void sharedStrip(const Plane& p, const Strip& s) {
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const int forward = (d * d) / 2;
    const Doubles centreWeight = splat(p.spatial[forward] * p.diffCentre[0]);
    const ScratchMemory indexMemory(static_cast<std::size_t>(s.stride) * sizeof(std::int32_t));
    auto* const indices = static_cast<std::int32_t*>(indexMemory.data());
    // Plane row y widened, the columns the strip's windows cover.
    const auto widen = [&](int y) {
        const float* in = p.src + y * p.srcStride;
        double* out = s.sampleRow(y);
        coverColumns(s, s.begin - r, s.end + r, [&](int q) { store(out + q, loadFloats(in + q)); });
    };
    for (int y = 0; y < r && y < p.height; ++y) widen(y);
    for (int y = 0; y < p.height; ++y) {
        if (y + r < p.height) widen(y + r);
        if (const int ahead = y + r + kStripRowsAhead; ahead < p.height) {
            const float* row = p.src + ahead * p.srcStride;
            prefetchSpan<false>(row + s.begin - r, row + s.end + r);
        }
        if (const int ahead = y + kStripRowsAhead; ahead < p.height) {
            float* row = p.dst + ahead * p.dstStride;
            prefetchSpan<true>(row + s.begin, row + s.end);
        }
        // Forward offsets whose row lies in the plane.
        for (int k = 0; k < forward; ++k)
            if (y + (d * d / 2 + 1 + k) / d - r < p.height) formForwardWeights<FixedD>(p, s, y, k, indices);
        const int iBegin = y < r ? r - y : 0;
        const int iEnd = y + r > p.height - 1 ? d - (y + r - (p.height - 1)) : d;
        const auto group = [&](auto vectors, int x) {
            sharedGroup<decltype(vectors)::value, FixedD>(p, s, x, y, iBegin, iEnd, centreWeight);
        };
        // Each output's sums are chains of d * d dependent additions; more
        // vectors of outputs side by side keep more of them in flight.
        constexpr int kWide = kGroupVectors * kLanes;
        if (s.end - s.begin < kWide) {
            coverMiddleStretch(s.begin, s.end, group);
        } else {
            int x = s.begin;
            for (; x + kWide <= s.end; x += kWide) group(std::integral_constant<int, kGroupVectors>{}, x);
            if (x < s.end) group(std::integral_constant<int, kGroupVectors>{}, s.end - kWide);
        }
    }
}

template <int FixedD>
void sharedPlane(const Plane& p) {
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const int forward = (d * d) / 2;
    const int middle = p.width - 2 * r;
    // Strips of equal width, as wide as the kept weights allow.
    const std::size_t perColumn = static_cast<std::size_t>(forward) * (r + 1) * sizeof(double);
    const int widest = std::max(static_cast<int>(kKeptBytes / perColumn) - 2 * r, 4 * kLanes);
    const int strips = (middle + widest - 1) / widest;
    const int width = (middle + strips - 1) / strips;
    // Rows on vector boundaries, a multiple of 64 bytes long but not of 4096,
    // so that they do not meet in the same cache sets.
    std::ptrdiff_t stride = (width + 8 + r + 7) / 8 * 8;
    if (stride % 512 == 0) stride += 8;
    const ScratchMemory kept((static_cast<std::size_t>(forward + 2) * (r + 1) * stride + 8) * sizeof(double));
    double* weights = static_cast<double*>(kept.data());
    while (reinterpret_cast<std::uintptr_t>(weights) % (sizeof(double) * kLanes) != 0) ++weights;
    // The widened rows after the weights: 2r + 1 rows, fewer than 2 (r + 1).
    double* samples = weights + static_cast<std::ptrdiff_t>(forward) * (r + 1) * stride;
    for (int begin = r; begin < p.width - r; begin += width) {
        const int end = std::min(begin + width, p.width - r);
        // A strip narrower than a vector takes columns of the one before.
        const int stripBegin = std::min(begin, end - kLanes);
        const Strip s{stripBegin, end, stripBegin - 8, r + 1, stride, weights, samples};
        sharedStrip<FixedD>(p, s);
    }
}

}  // namespace

bool meanFloatSharedWeights(const Plane& p) {
    switch (p.diameter) {
    case 3: sharedPlane<3>(p); return true;
    case 5: sharedPlane<5>(p); return true;
    case 7: sharedPlane<7>(p); return true;
    case 9: sharedPlane<9>(p); return true;
    case 11: sharedPlane<0>(p); return true;
    case 13: sharedPlane<0>(p); return true;
    case 15: sharedPlane<0>(p); return true;
    default: return false;
    }
}

}  // namespace lisselmark::LISSELMARK_LEVEL
