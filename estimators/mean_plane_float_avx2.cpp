// The weighted mean of a float plane, four output samples per vector.
//
// Each lane runs the scalar walk's sequence for its own output sample: the
// same taps in the same order; the difference formed in double in the same
// order, scaled by 65535, limited to the table and rounded to nearest with
// ties away from zero; the weight as the same product; one fused
// multiply-add per tap; the weight sum in visiting order; then the same
// division, rounding to float, floor test and fallback. A tap whose sample
// (or mirrored partner) is not finite must leave both sums exactly as they
// were: its weight becomes +0 and its sample -0, and fma(+0, -0, a) is a for
// every a, -0 included. The output is therefore bit-identical to the walk.
//
// This file is compiled with -mavx2 -mfma and calls no inline function of a
// shared header (everything below has internal linkage).

#include "estimators/mean_plane_float_avx2.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace lisselmark::avx2 {

namespace {

constexpr int kLanes = 4;
constexpr double kFloor = 1e-14;       // the walk's weight-sum floor
constexpr double kScale = 65535.0;     // a float sample v stands for v * 65535

enum class IndexForm {
    Plain,     // c - n
    Doubled,   // 2 (c - n): d2 on a border sample
    Mirrored,  // (2c - n) - m: d2 on an interior sample
};

struct Plane {
    const float* src;
    std::ptrdiff_t srcStride;
    const float* ref;
    std::ptrdiff_t refStride;
    float* dst;
    std::ptrdiff_t dstStride;
    int width;
    int height;
    const double* spatial;
    const double* diffCentre;
    int diameter;
    int radius;
    double limit;  // the table's half range: peak, or 2 * peak with d2

    const float* srcAt(int x, int y) const { return src + static_cast<std::ptrdiff_t>(y) * srcStride + x; }
    const float* refAt(int x, int y) const { return ref + static_cast<std::ptrdiff_t>(y) * refStride + x; }
    float* dstAt(int x, int y) const { return dst + static_cast<std::ptrdiff_t>(y) * dstStride + x; }
};

inline __m256d load4(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }

// All ones in the lanes whose value is finite (NaN compares false).
inline __m256d finiteMask(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_cmp_pd(magnitude, _mm256_set1_pd(__builtin_inf()), _CMP_LT_OQ);
}

// The table index of each lane's difference, as its distance from the
// centre entry: the intensity table is symmetric about its centre (as the
// table builders make it), so the entry of -k is the entry of k, and
// rounding |x| half up is rounding x half away from zero. min returns its
// second operand for NaN, so a lane whose difference is not a number ends at
// the table's end, a safe index; its weight is dropped by the caller.
inline __m128i tableDistance(__m256d delta, __m256d limit) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_mul_pd(delta, _mm256_set1_pd(kScale)));
    const __m256d scaled = _mm256_min_pd(magnitude, limit);
    const __m256d towardZero = _mm256_round_pd(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d fraction = _mm256_sub_pd(scaled, towardZero);  // exact
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(fraction, _mm256_set1_pd(0.5), _CMP_GE_OQ), _mm256_set1_pd(1.0));
    return _mm256_cvttpd_epi32(_mm256_add_pd(towardZero, up));
}

// Entries centre[i_l], with plain loads; the indices go through memory,
// which is cheaper than extracting them one by one.
inline __m256d lookup4(const double* centre, __m128i index) {
    alignas(16) std::int32_t i[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    const __m128d low = _mm_loadh_pd(_mm_load_sd(centre + i[0]), centre + i[1]);
    const __m128d high = _mm_loadh_pd(_mm_load_sd(centre + i[2]), centre + i[3]);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(low), high, 1);
}

// Output samples x to x + 3 of row y, whose windows span all d columns and
// the window rows iBegin to iEnd - 1.
// Without `CheckFinite` the caller knows that every sample is finite.
template <IndexForm Form, int FixedD, bool CheckFinite>
void meanGroup(const Plane& p, int x, int y, int iBegin, int iEnd) {
    const int d = FixedD ? FixedD : p.diameter;
    const int r = d / 2;
    const std::ptrdiff_t stride = p.srcStride;
    const __m256d limit = _mm256_set1_pd(p.limit);
    const __m256d c = load4(p.refAt(x, y));
    const __m256d twiceC = _mm256_add_pd(c, c);  // 2c, exact
    const __m256d minusZero = _mm256_set1_pd(-0.0);

    __m256d acc = _mm256_setzero_pd(), weightSum = _mm256_setzero_pd();
    const float* windowRow = p.srcAt(x - r, y - r + iBegin);
    const float* mirrorRow = p.srcAt(x + r, y + r - iBegin);
    const double* spatialRow = p.spatial + static_cast<std::ptrdiff_t>(iBegin) * d;
    for (int i = iBegin; i < iEnd; ++i) {
        for (int j = 0; j < d; ++j) {
            const __m256d n = load4(windowRow + j);
            __m256d delta;
            __m256d m = n;
            if constexpr (Form == IndexForm::Plain) {
                delta = _mm256_sub_pd(c, n);
            } else if constexpr (Form == IndexForm::Doubled) {
                const __m256d difference = _mm256_sub_pd(c, n);
                delta = _mm256_add_pd(difference, difference);
            } else {
                m = load4(mirrorRow - j);
                delta = _mm256_sub_pd(_mm256_sub_pd(twiceC, n), m);
            }
            __m256d w =
                _mm256_mul_pd(_mm256_broadcast_sd(spatialRow + j), lookup4(p.diffCentre, tableDistance(delta, limit)));
            if constexpr (CheckFinite) {
                __m256d finite = finiteMask(n);
                if constexpr (Form == IndexForm::Mirrored) finite = _mm256_and_pd(finite, finiteMask(m));
                w = _mm256_and_pd(w, finite);
                acc = _mm256_fmadd_pd(w, _mm256_blendv_pd(minusZero, n, finite), acc);
            } else {
                (void)m;
                acc = _mm256_fmadd_pd(w, n, acc);
            }
            weightSum = _mm256_add_pd(weightSum, w);
        }
        windowRow += stride;
        mirrorRow -= stride;
        spatialRow += d;
    }

    // The quotient rounded to float where the weight sum reaches the floor,
    // the centre is finite and so is the rounded quotient; the source
    // sample elsewhere.
    const __m128 quotient = _mm256_cvtpd_ps(_mm256_div_pd(acc, weightSum));
    __m256d reached = _mm256_cmp_pd(weightSum, _mm256_set1_pd(kFloor), _CMP_GE_OQ);
    if constexpr (CheckFinite) reached = _mm256_and_pd(reached, finiteMask(c));
    const __m128 reached32 = _mm_castsi128_ps(_mm256_cvtpd_epi32(_mm256_and_pd(reached, _mm256_set1_pd(-1.0))));
    const __m128 finiteQuotient = _mm_cmp_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), quotient),
                                             _mm_set1_ps(__builtin_inff()), _CMP_LT_OQ);
    const __m128 keep = _mm_and_ps(reached32, finiteQuotient);
    _mm_storeu_ps(p.dstAt(x, y), _mm_blendv_ps(_mm_loadu_ps(p.srcAt(x, y)), quotient, keep));
}

// The middle column stretch of row y; the last group overlaps the one before
// it instead of leaving a remainder (no output depends on another).
template <IndexForm Form, int FixedD, bool CheckFinite>
void meanMiddleColumnsOf(const Plane& p, int y, int iBegin, int iEnd) {
    const int xBegin = p.radius;
    const int xEnd = p.width - p.radius;
    int x = xBegin;
    for (; x + kLanes <= xEnd; x += kLanes) meanGroup<Form, FixedD, CheckFinite>(p, x, y, iBegin, iEnd);
    if (x < xEnd) meanGroup<Form, FixedD, CheckFinite>(p, xEnd - kLanes, y, iBegin, iEnd);
}

template <IndexForm Form, bool CheckFinite>
void meanMiddleColumns(const Plane& p, int y, int iBegin, int iEnd) {
    switch (p.diameter) {
    case 3:
        return meanMiddleColumnsOf<Form, 3, CheckFinite>(p, y, iBegin, iEnd);
    case 5:
        return meanMiddleColumnsOf<Form, 5, CheckFinite>(p, y, iBegin, iEnd);
    case 7:
        return meanMiddleColumnsOf<Form, 7, CheckFinite>(p, y, iBegin, iEnd);
    case 9:
        return meanMiddleColumnsOf<Form, 9, CheckFinite>(p, y, iBegin, iEnd);
    default:
        return meanMiddleColumnsOf<Form, 0, CheckFinite>(p, y, iBegin, iEnd);
    }
}

// Whether every sample of a plane is finite.
bool allFinite(const float* data, std::ptrdiff_t stride, int width, int height) {
    const __m256i exponent = _mm256_set1_epi32(0x7F800000);
    for (int y = 0; y < height; ++y) {
        const float* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        int x = 0;
        __m256i special = _mm256_setzero_si256();
        for (; x + 8 <= width; x += 8) {
            const __m256i bits = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)), exponent);
            special = _mm256_or_si256(special, _mm256_cmpeq_epi32(bits, exponent));
        }
        if (!_mm256_testz_si256(special, special)) return false;
        for (; x < width; ++x) {
            std::uint32_t bits;
            __builtin_memcpy(&bits, row + x, sizeof bits);
            if ((bits & 0x7F800000u) == 0x7F800000u) return false;
        }
    }
    return true;
}

template <bool D2, bool CheckFinite>
void meanRows(const Plane& p) {
    for (int y = 0; y < p.height; ++y) {
        // Window rows that fall outside the plane at its top and bottom.
        const int iBegin = y < p.radius ? p.radius - y : 0;
        const int iEnd = y + p.radius > p.height - 1 ? p.diameter - (y + p.radius - (p.height - 1)) : p.diameter;
        if (!D2)
            meanMiddleColumns<IndexForm::Plain, CheckFinite>(p, y, iBegin, iEnd);
        else if (iBegin == 0 && iEnd == p.diameter)
            meanMiddleColumns<IndexForm::Mirrored, CheckFinite>(p, y, iBegin, iEnd);
        else
            meanMiddleColumns<IndexForm::Doubled, CheckFinite>(p, y, iBegin, iEnd);
    }
}

}  // namespace

template <bool D2>
void meanFloatMiddleColumns(const PlaneJob<float>& job) {
    const int r = job.weights.diameter / 2;
    const Plane p{job.source.data,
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
                  r,
                  static_cast<double>(D2 ? 2 * job.peak : job.peak)};
    // Samples that are not finite need a mask per tap, which most planes
    // can do without.
    if (allFinite(p.src, p.srcStride, p.width, p.height) && allFinite(p.ref, p.refStride, p.width, p.height))
        meanRows<D2, false>(p);
    else
        meanRows<D2, true>(p);
}

template void meanFloatMiddleColumns<false>(const PlaneJob<float>&);
template void meanFloatMiddleColumns<true>(const PlaneJob<float>&);

}  // namespace lisselmark::avx2
