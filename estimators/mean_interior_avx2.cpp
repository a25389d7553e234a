// The interior of the weighted mean, four output samples per vector.
//
// Each lane runs the scalar sequence of its own output sample: the same taps
// in the same order, the weight as the same product of a spatial and an
// intensity entry, one fused multiply-add per tap for the weighted sum, the
// weight sum added in visiting order, then the same division, rounding, floor
// test and fallback. The output is therefore bit-identical to the scalar walk.
//
// This file is compiled with -mavx2 -mfma. It calls no inline function of a
// shared header (everything below has internal linkage), so no copy built
// with these instructions can stand in for the baseline one elsewhere.

#include "estimators/mean_interior_avx2.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lisselmark::avx2 {

namespace {

constexpr int kLanes = 4;

template <class Sample>
struct InteriorPlane {
    const Sample* src;
    std::ptrdiff_t srcStride;
    const Sample* ref;
    std::ptrdiff_t refStride;
    Sample* dst;
    std::ptrdiff_t dstStride;
    const double* spatial;
    const double* diffFirst;  // intensity entry of the lowest difference
    int diameter;
    int radius;
    int span;  // index of the centre entry counted from diffFirst
    __m128i peak;
};

// Four neighbouring samples as 32-bit integers, unchanged.
template <class Sample>
inline __m128i loadRaw4(const Sample* p) {
    if constexpr (std::is_same_v<Sample, std::uint8_t>) {
        std::int32_t bytes;
        __builtin_memcpy(&bytes, p, sizeof bytes);
        return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
    } else {
        long long words;
        __builtin_memcpy(&words, p, sizeof words);
        return _mm_cvtepu16_epi32(_mm_cvtsi64_si128(words));
    }
}

// Four neighbouring samples as the filter reads them: above peak reads as peak.
template <class Sample>
inline __m128i load4(const Sample* p, __m128i peak) {
    if constexpr (std::is_same_v<Sample, std::uint8_t>) {
        (void)peak;
        return loadRaw4(p);
    } else {
        return _mm_min_epu32(loadRaw4(p), peak);
    }
}

// table[k] for each lane's non-negative index, with four plain loads (the
// gather instruction is slower on the processors this is tuned for).
inline __m256d lookup4(const double* table, __m128i k) {
    const auto low = static_cast<unsigned long long>(_mm_cvtsi128_si64(k));
    const auto high = static_cast<unsigned long long>(_mm_extract_epi64(k, 1));
    const __m128d a = _mm_loadh_pd(_mm_load_sd(table + (low & 0xFFFFFFFFu)), table + (low >> 32));
    const __m128d b = _mm_loadh_pd(_mm_load_sd(table + (high & 0xFFFFFFFFu)), table + (high >> 32));
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(a), b, 1);
}

// The low 8 or 16 bits of four 32-bit results, stored to four samples.
template <class Sample>
inline void store4(Sample* p, __m128i values) {
    if constexpr (std::is_same_v<Sample, std::uint8_t>) {
        const __m128i pick = _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const std::int32_t bytes = _mm_cvtsi128_si32(_mm_shuffle_epi8(values, pick));
        __builtin_memcpy(p, &bytes, sizeof bytes);
    } else {
        const __m128i pick = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
        const long long words = _mm_cvtsi128_si64(_mm_shuffle_epi8(values, pick));
        __builtin_memcpy(p, &words, sizeof words);
    }
}

// acc / wsum + 0.5 truncated where the weight sum reaches the floor and the
// rounded quotient is a 32-bit integer; the source sample elsewhere.
inline __m128i finish4(__m256d acc, __m256d weightSum, __m128i source) {
    const __m256d rounded = _mm256_add_pd(_mm256_div_pd(acc, weightSum), _mm256_set1_pd(0.5));
    const __m256d keep = _mm256_and_pd(
        _mm256_cmp_pd(weightSum, _mm256_set1_pd(1e-14), _CMP_GE_OQ),
        _mm256_and_pd(_mm256_cmp_pd(rounded, _mm256_set1_pd(-2147483649.0), _CMP_GT_OQ),
                      _mm256_cmp_pd(rounded, _mm256_set1_pd(2147483648.0), _CMP_LT_OQ)));
    // One 32-bit mask per lane, from the low halves of the 64-bit masks.
    const __m128 keep32 = _mm_shuffle_ps(_mm_castpd_ps(_mm256_castpd256_pd128(keep)),
                                         _mm_castpd_ps(_mm256_extractf128_pd(keep, 1)), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm_blendv_epi8(source, _mm256_cvttpd_epi32(rounded), _mm_castps_si128(keep32));
}

// Output samples x to x + 4 * Vectors - 1 of row y; independent vectors are
// interleaved so that their accumulator chains overlap.
template <class Sample, bool D2, int Vectors>
void meanGroup(const InteriorPlane<Sample>& p, int x, int y) {
    const int d = p.diameter;
    const int r = p.radius;
    const std::ptrdiff_t stride = p.srcStride;
    const __m128i span = _mm_set1_epi32(p.span);

    // Index of the intensity entry is centre term - n (- m), counted from
    // diffFirst: c + span, or 2c + span with d2.
    __m128i centre[Vectors];
    __m256d acc[Vectors];
    __m256d weightSum[Vectors];
    const Sample* refRow = p.ref + static_cast<std::ptrdiff_t>(y) * p.refStride + x;
    for (int v = 0; v < Vectors; ++v) {
        const __m128i c = load4(refRow + kLanes * v, p.peak);
        centre[v] = D2 ? _mm_add_epi32(_mm_add_epi32(c, c), span) : _mm_add_epi32(c, span);
        acc[v] = _mm256_setzero_pd();
        weightSum[v] = _mm256_setzero_pd();
    }

    // Window row i, column j of lane 0 is at (x - r + j, y - r + i); its
    // mirrored partner at (x + r - j, y + r - i).
    const Sample* windowRow = p.src + static_cast<std::ptrdiff_t>(y - r) * stride + (x - r);
    const Sample* mirrorRow = p.src + static_cast<std::ptrdiff_t>(y + r) * stride + (x + r);
    const double* spatialRow = p.spatial;
    for (int i = 0; i < d; ++i) {
        for (int j = 0; j < d; ++j) {
            const __m256d s = _mm256_broadcast_sd(spatialRow + j);
            for (int v = 0; v < Vectors; ++v) {
                const __m128i n = load4(windowRow + j + kLanes * v, p.peak);
                __m128i k = _mm_sub_epi32(centre[v], n);
                if constexpr (D2) k = _mm_sub_epi32(k, load4(mirrorRow - j + kLanes * v, p.peak));
                const __m256d w = _mm256_mul_pd(s, lookup4(p.diffFirst, k));
                acc[v] = _mm256_fmadd_pd(w, _mm256_cvtepi32_pd(n), acc[v]);
                weightSum[v] = _mm256_add_pd(weightSum[v], w);
            }
        }
        windowRow += stride;
        mirrorRow -= stride;
        spatialRow += d;
    }

    const Sample* srcRow = p.src + static_cast<std::ptrdiff_t>(y) * stride + x;
    Sample* dstRow = p.dst + static_cast<std::ptrdiff_t>(y) * p.dstStride + x;
    for (int v = 0; v < Vectors; ++v)
        store4(dstRow + kLanes * v, finish4(acc[v], weightSum[v], loadRaw4(srcRow + kLanes * v)));
}

// Two vectors at a time; the last group of a row overlaps the one before it
// instead of leaving a remainder (outputs never feed other outputs).
template <class Sample, bool D2>
void meanInteriorRow(const InteriorPlane<Sample>& p, int xBegin, int xEnd, int y) {
    constexpr int kGroup = 2 * kLanes;
    if (xEnd - xBegin >= kGroup) {
        int x = xBegin;
        for (; x + kGroup <= xEnd; x += kGroup) meanGroup<Sample, D2, 2>(p, x, y);
        if (x < xEnd) meanGroup<Sample, D2, 2>(p, xEnd - kGroup, y);
    } else {
        meanGroup<Sample, D2, 1>(p, xBegin, y);
        if (xEnd - xBegin > kLanes) meanGroup<Sample, D2, 1>(p, xEnd - kLanes, y);
    }
}

}  // namespace

template <class Sample, bool D2>
void meanInterior(const PlaneJob<Sample>& job) {
    const int d = job.weights.diameter;
    const int r = d / 2;
    const int span = D2 ? 2 * job.peak : job.peak;
    const InteriorPlane<Sample> plane{job.source.data,
                                      job.source.stride,
                                      job.reference.data,
                                      job.reference.stride,
                                      job.destination.data,
                                      job.destination.stride,
                                      job.weights.spatial,
                                      job.weights.diffCentre - span,
                                      d,
                                      r,
                                      span,
                                      _mm_set1_epi32(job.peak)};
    const int width = job.source.width;
    const int height = job.source.height;
    for (int y = r; y < height - r; ++y) meanInteriorRow<Sample, D2>(plane, r, width - r, y);
}

template void meanInterior<std::uint8_t, false>(const PlaneJob<std::uint8_t>&);
template void meanInterior<std::uint8_t, true>(const PlaneJob<std::uint8_t>&);
template void meanInterior<std::uint16_t, false>(const PlaneJob<std::uint16_t>&);
template void meanInterior<std::uint16_t, true>(const PlaneJob<std::uint16_t>&);

}  // namespace lisselmark::avx2
