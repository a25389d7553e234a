// The weighted mean of a plane, four output samples per vector.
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

#include "estimators/mean_plane_avx2.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lisselmark::avx2 {

namespace {

constexpr int kLanes = 4;
constexpr double kFloor = 1e-14;  // the walk's weight-sum floor
constexpr int kKeptTaps = 128;    // d2 weights kept for reuse: all of the first half up to d = 15

// How the intensity index of a tap is formed from the centre c, the sample n
// and its mirrored partner m.
enum class IndexForm {
    Plain,     // c - n
    Doubled,   // 2 (c - n): d2 on a border sample
    Mirrored,  // 2c - n - m: d2 on an interior sample
};

template <class Sample>
struct Plane {
    const Sample* src;
    std::ptrdiff_t srcStride;
    const Sample* ref;
    std::ptrdiff_t refStride;
    Sample* dst;
    std::ptrdiff_t dstStride;
    int width;
    int height;
    const double* spatial;
    const double* diffCentre;
    int diameter;
    int radius;
    int peak;

    const Sample* srcAt(int x, int y) const { return src + static_cast<std::ptrdiff_t>(y) * srcStride + x; }
    const Sample* refAt(int x, int y) const { return ref + static_cast<std::ptrdiff_t>(y) * refStride + x; }
    Sample* dstAt(int x, int y) const { return dst + static_cast<std::ptrdiff_t>(y) * dstStride + x; }
};

// A sample as the filter reads it: above peak reads as peak. Without
// `Clamp` the caller knows that no sample exceeds peak.
template <class Sample, bool Clamp = true>
inline unsigned readSample(const Sample* p, unsigned peak) {
    const unsigned value = *p;
    if constexpr (std::is_same_v<Sample, std::uint8_t> || !Clamp) {
        (void)peak;
        return value;
    } else {
        return value < peak ? value : peak;
    }
}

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

// Four neighbouring samples as the filter reads them.
template <class Sample, bool Clamp = true>
inline __m128i load4(const Sample* p, __m128i peak) {
    if constexpr (std::is_same_v<Sample, std::uint8_t> || !Clamp) {
        (void)peak;
        return loadRaw4(p);
    } else {
        return _mm_min_epu32(loadRaw4(p), peak);
    }
}

// Entry b_l[i_l] of four tables, with plain loads (the gather instruction is
// slower on the processors this is tuned for).
inline __m256d lookup4(const double* const* b, unsigned i0, unsigned i1, unsigned i2, unsigned i3) {
    const __m128d low = _mm_loadh_pd(_mm_load_sd(b[0] + i0), b[1] + i1);
    const __m128d high = _mm_loadh_pd(_mm_load_sd(b[2] + i2), b[3] + i3);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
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
        _mm256_cmp_pd(weightSum, _mm256_set1_pd(kFloor), _CMP_GE_OQ),
        _mm256_and_pd(_mm256_cmp_pd(rounded, _mm256_set1_pd(-2147483649.0), _CMP_GT_OQ),
                      _mm256_cmp_pd(rounded, _mm256_set1_pd(2147483648.0), _CMP_LT_OQ)));
    // One 32-bit mask per lane, from the low halves of the 64-bit masks.
    const __m128 keep32 = _mm_shuffle_ps(_mm_castpd_ps(_mm256_castpd256_pd128(keep)),
                                         _mm_castpd_ps(_mm256_extractf128_pd(keep, 1)), _MM_SHUFFLE(2, 0, 2, 0));
    return _mm_blendv_epi8(source, _mm256_cvttpd_epi32(rounded), _mm_castps_si128(keep32));
}

// The weights of one tap for one vector: spatial entry times intensity
// entry. `base` holds the lanes' table pointers (see meanGroup), n and m the
// lanes' first sample and first mirrored partner.
template <class Sample, IndexForm Form, bool Clamp>
inline __m256d tapWeights(__m256d spatial, const double* const* base, const Sample* n, const Sample* m,
                          unsigned peak) {
    unsigned index[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        const unsigned value = readSample<Sample, Clamp>(n + l, peak);
        if constexpr (Form == IndexForm::Plain)
            index[l] = value;
        else if constexpr (Form == IndexForm::Doubled)
            index[l] = value + value;
        else
            index[l] = value + readSample<Sample, Clamp>(m + l, peak);
    }
    return _mm256_mul_pd(spatial, lookup4(base, index[0], index[1], index[2], index[3]));
}

// Output samples x to x + 4 * Vectors - 1 of row y, whose windows span all d
// columns and the window rows iBegin to iEnd - 1. Two vectors interleave so
// that their accumulator chains overlap.
//
// The intensity lookups need no index arithmetic: the table is symmetric, so
// entry c - n is entry n - c, that is base[n] with base = centre entry - c;
// likewise base[2n] or base[n + m] with base = centre entry - 2c.
template <class Sample, IndexForm Form, int Vectors, int FixedD, bool Clamp>
void meanGroup(const Plane<Sample>& p, int x, int y, int iBegin, int iEnd) {
    static_assert(Vectors == 1 || Vectors == 2);
    constexpr int kCount = kLanes * Vectors;
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const std::ptrdiff_t stride = p.srcStride;
    const unsigned peak = static_cast<unsigned>(p.peak);
    const __m128i peakVector = _mm_set1_epi32(p.peak);

    // base_l = centre entry - c_l (or - 2 c_l), as addresses: centre entry
    // minus c_l * 8 (or 16) bytes.
    alignas(32) const double* base[kCount];
    const __m256i centreEntry = _mm256_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(p.diffCentre)));
    for (int v = 0; v < Vectors; ++v) {
        const __m256i c = _mm256_cvtepu32_epi64(load4(p.refAt(x + kLanes * v, y), peakVector));
        const __m256i offset = _mm256_slli_epi64(c, Form == IndexForm::Plain ? 3 : 4);
        _mm256_store_si256(reinterpret_cast<__m256i*>(base + kLanes * v), _mm256_sub_epi64(centreEntry, offset));
    }
    // Plain locals rather than a struct: that keeps the sums in registers.
    __m256d acc0 = _mm256_setzero_pd(), weightSum0 = _mm256_setzero_pd();
    __m256d acc1 = _mm256_setzero_pd(), weightSum1 = _mm256_setzero_pd();

    // With d2 on a full window, tap t and tap d * d - 1 - t are mirrored
    // partners: the same two samples, the same spatial entry (the table is
    // point-symmetric), hence the same weight. The first half's weights are
    // kept and the second half reads them back.
    constexpr int kKept = Form == IndexForm::Mirrored ? kKeptTaps : 1;
    alignas(32) __m256d kept[kKept][Vectors];
    const int lastTap = d * d - 1;
    int tap = iBegin * d;

    // Window row i, column j of lane 0 is at (x - r + j, y - r + i); its
    // mirrored partner at (x + r - j, y + r - i).
    const Sample* windowRow = p.srcAt(x - r, y - r + iBegin);
    const Sample* mirrorRow = p.srcAt(x + r, y + r - iBegin);
    const double* spatialRow = p.spatial + static_cast<std::ptrdiff_t>(iBegin) * d;
    for (int i = iBegin; i < iEnd; ++i) {
        for (int j = 0; j < d; ++j, ++tap) {
            const Sample* n = windowRow + j;
            const Sample* m = mirrorRow - j;
            __m256d w0, w1 = _mm256_setzero_pd();
            const int partner = lastTap - tap;
            if (Form == IndexForm::Mirrored && partner < tap && partner < kKept) {
                w0 = kept[partner][0];
                if constexpr (Vectors == 2) w1 = kept[partner][Vectors - 1];
            } else {
                const __m256d s = _mm256_broadcast_sd(spatialRow + j);
                w0 = tapWeights<Sample, Form, Clamp>(s, base, n, m, peak);
                if constexpr (Vectors == 2) w1 = tapWeights<Sample, Form, Clamp>(s, base + kLanes, n + kLanes, m + kLanes, peak);
                if (Form == IndexForm::Mirrored && tap < kKept) {
                    kept[tap][0] = w0;
                    if constexpr (Vectors == 2) kept[tap][Vectors - 1] = w1;
                }
            }
            acc0 = _mm256_fmadd_pd(w0, _mm256_cvtepi32_pd(load4<Sample, Clamp>(n, peakVector)), acc0);
            weightSum0 = _mm256_add_pd(weightSum0, w0);
            if constexpr (Vectors == 2) {
                acc1 = _mm256_fmadd_pd(w1, _mm256_cvtepi32_pd(load4<Sample, Clamp>(n + kLanes, peakVector)), acc1);
                weightSum1 = _mm256_add_pd(weightSum1, w1);
            }
        }
        windowRow += stride;
        mirrorRow -= stride;
        spatialRow += d;
    }

    store4(p.dstAt(x, y), finish4(acc0, weightSum0, loadRaw4(p.srcAt(x, y))));
    if constexpr (Vectors == 2)
        store4(p.dstAt(x + kLanes, y), finish4(acc1, weightSum1, loadRaw4(p.srcAt(x + kLanes, y))));
}

// The middle column stretch of row y, two vectors at a time; the last group
// overlaps the one before it instead of leaving a remainder (no output
// depends on another).
template <class Sample, IndexForm Form, int FixedD, bool Clamp>
void meanMiddleColumnsOf(const Plane<Sample>& p, int y, int iBegin, int iEnd) {
    constexpr int kGroup = 2 * kLanes;
    const int xBegin = p.radius;
    const int xEnd = p.width - p.radius;
    if (xEnd - xBegin >= kGroup) {
        int x = xBegin;
        for (; x + kGroup <= xEnd; x += kGroup) meanGroup<Sample, Form, 2, FixedD, Clamp>(p, x, y, iBegin, iEnd);
        if (x < xEnd) meanGroup<Sample, Form, 2, FixedD, Clamp>(p, xEnd - kGroup, y, iBegin, iEnd);
    } else {
        meanGroup<Sample, Form, 1, FixedD, Clamp>(p, xBegin, y, iBegin, iEnd);
        if (xEnd - xBegin > kLanes) meanGroup<Sample, Form, 1, FixedD, Clamp>(p, xEnd - kLanes, y, iBegin, iEnd);
    }
}

// The common diameters get a window whose size the compiler knows.
template <class Sample, IndexForm Form, bool Clamp>
void meanMiddleColumns(const Plane<Sample>& p, int y, int iBegin, int iEnd) {
    switch (p.diameter) {
    case 3:
        return meanMiddleColumnsOf<Sample, Form, 3, Clamp>(p, y, iBegin, iEnd);
    case 5:
        return meanMiddleColumnsOf<Sample, Form, 5, Clamp>(p, y, iBegin, iEnd);
    case 7:
        return meanMiddleColumnsOf<Sample, Form, 7, Clamp>(p, y, iBegin, iEnd);
    case 9:
        return meanMiddleColumnsOf<Sample, Form, 9, Clamp>(p, y, iBegin, iEnd);
    default:
        return meanMiddleColumnsOf<Sample, Form, 0, Clamp>(p, y, iBegin, iEnd);
    }
}

// One sample of the left or right border stretch, the window clipped on any
// side, in scalar code.
template <class Sample, bool D2>
void meanBorderSample(const Plane<Sample>& p, int x, int y) {
    const int d = p.diameter;
    const int r = p.radius;
    const unsigned peak = static_cast<unsigned>(p.peak);
    const int y0 = y - r < 0 ? 0 : y - r;
    const int y1 = y + r > p.height - 1 ? p.height - 1 : y + r;
    const int x0 = x - r < 0 ? 0 : x - r;
    const int x1 = x + r > p.width - 1 ? p.width - 1 : x + r;
    const int c = static_cast<int>(readSample(p.refAt(x, y), peak));

    __m128d acc = _mm_setzero_pd();
    double weightSum = 0.0;
    for (int yy = y0; yy <= y1; ++yy) {
        const Sample* row = p.srcAt(0, yy);
        const double* spatialRow = p.spatial + static_cast<std::ptrdiff_t>(yy - y + r) * d;
        for (int xx = x0; xx <= x1; ++xx) {
            const int n = static_cast<int>(readSample(row + xx, peak));
            const double w = spatialRow[xx - x + r] * p.diffCentre[D2 ? 2 * (c - n) : c - n];
            acc = _mm_fmadd_sd(_mm_set_sd(w), _mm_set_sd(static_cast<double>(n)), acc);
            weightSum = weightSum + w;
        }
    }

    Sample* out = p.dstAt(x, y);
    const double rounded = _mm_cvtsd_f64(acc) / weightSum + 0.5;
    if (weightSum >= kFloor && rounded > -2147483649.0 && rounded < 2147483648.0)
        *out = static_cast<Sample>(static_cast<int>(rounded));  // low 8 or 16 bits
    else
        *out = *p.srcAt(x, y);
}

// Whether any sample of the plane lies above peak (only 9- to 15-bit planes
// in 16-bit storage can hold such samples).
bool anyAbovePeak(const Plane<std::uint16_t>& p) {
    const __m256i peak = _mm256_set1_epi16(static_cast<short>(p.peak));
    for (int y = 0; y < p.height; ++y) {
        const std::uint16_t* row = p.srcAt(0, y);
        __m256i highest = _mm256_setzero_si256();
        int x = 0;
        for (; x + 16 <= p.width; x += 16)
            highest = _mm256_max_epu16(highest, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)));
        // Some lane above peak leaves max(highest, peak) different from peak.
        if (!_mm256_testc_si256(_mm256_cmpeq_epi16(_mm256_max_epu16(highest, peak), peak), _mm256_set1_epi8(-1)))
            return true;
        for (; x < p.width; ++x)
            if (row[x] > p.peak) return true;
    }
    return false;
}

template <class Sample, bool D2, bool Clamp>
void meanRows(const Plane<Sample>& p) {
    const int d = p.diameter;
    const int r = p.radius;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < r; ++x) meanBorderSample<Sample, D2>(p, x, y);
        // Window rows that fall outside the plane at its top and bottom.
        const int iBegin = y < r ? r - y : 0;
        const int iEnd = y + r > p.height - 1 ? d - (y + r - (p.height - 1)) : d;
        if (iBegin == 0 && iEnd == d)
            meanMiddleColumns<Sample, D2 ? IndexForm::Mirrored : IndexForm::Plain, Clamp>(p, y, iBegin, iEnd);
        else
            meanMiddleColumns<Sample, D2 ? IndexForm::Doubled : IndexForm::Plain, Clamp>(p, y, iBegin, iEnd);
        for (int x = p.width - r; x < p.width; ++x) meanBorderSample<Sample, D2>(p, x, y);
    }
}

}  // namespace

template <class Sample, bool D2>
void meanPlane(const PlaneJob<Sample>& job) {
    const Plane<Sample> p{job.source.data,
                          job.source.stride,
                          job.reference.data,
                          job.reference.stride,
                          job.destination.data,
                          job.destination.stride,
                          job.source.width,
                          job.source.height,
                          job.weights.spatial,
                          job.weights.diffCentre,
                          job.weights.diameter,
                          job.weights.diameter / 2,
                          job.peak};
    // Neighbours are read without clamping unless the plane needs it.
    if constexpr (std::is_same_v<Sample, std::uint16_t>) {
        if (p.peak < 0xFFFF && anyAbovePeak(p)) return meanRows<Sample, D2, true>(p);
    }
    meanRows<Sample, D2, false>(p);
}

template void meanPlane<std::uint8_t, false>(const PlaneJob<std::uint8_t>&);
template void meanPlane<std::uint8_t, true>(const PlaneJob<std::uint8_t>&);
template void meanPlane<std::uint16_t, false>(const PlaneJob<std::uint16_t>&);
template void meanPlane<std::uint16_t, true>(const PlaneJob<std::uint16_t>&);

}  // namespace lisselmark::avx2
