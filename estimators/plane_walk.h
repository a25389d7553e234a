#ifndef LISSELMARK_ESTIMATORS_PLANE_WALK_H
#define LISSELMARK_ESTIMATORS_PLANE_WALK_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "weights/float_samples.h"
#include "estimators/output_limits.h"
#include "estimators/plane_job.h"

namespace lisselmark {

// Sample value as the filter reads it. 9- to 15-bit clips can hold values
// above peak in 16-bit storage; they are read as peak so that no intensity
// difference leaves the table. 8-bit samples cannot exceed 255.
// Float samples are read as they are.
template <class Sample>
[[gnu::always_inline]] inline auto readSample(Sample s, int peak) {
    if constexpr (std::is_same_v<Sample, std::uint8_t>) {
        (void)peak;
        return static_cast<int>(s);
    } else if constexpr (kFloatSample<Sample>) {
        (void)peak;
        return s;
    } else {
        return static_cast<int>(s) < peak ? static_cast<int>(s) : peak;
    }
}

// What the walk hands to the estimators: int values for integer samples,
// the samples themselves for float ones.
template <class Sample>
using SampleValue = decltype(readSample(Sample{}, 0));

// Index into the intensity table, addressed from its centre, for the centre
// value c and a window sample n of an integer plane. With D2 an interior
// sample is compared through the mean of itself and its mirrored partner
// m() (read only then); a border sample through twice its difference.
template <bool D2, bool Interior, class ReadMirror>
inline int intensityIndex(int c, int n, ReadMirror m) {
    if constexpr (!D2) {
        (void)m;
        return c - n;
    } else if constexpr (Interior) {
        return 2 * c - n - m();
    } else {
        (void)m;
        return 2 * (c - n);
    }
}

// Whether an estimator stores its results later (see PlaneWalk).
template <class Estimator, class = void>
struct DefersStore : std::false_type {};
template <class Estimator>
struct DefersStore<Estimator, std::void_t<decltype(Estimator::kDeferredStore)>>
    : std::bool_constant<Estimator::kDeferredStore> {};

// Walks one plane and produces every output sample with `Estimator`.
//
// Per output sample the estimator sees, in visiting order (window rows from
// the top, each from the left), every window sample inside the plane:
//     beginSample(geometry, centre)
//     add(i, j, n, w)   for each window sample at window position (i, j)
//     finish(weightSum, result) -> bool
// The weight sum is added in visiting order. Below the floor, or when
// finish() declines, the source sample is kept unchanged; otherwise the low
// bits of `result` are stored. beginPlane(weights, peak) runs once first.
//
// On float planes the centre and n are floats and `result` is a float,
// stored as it is. A window sample that is not finite (or, for d2 on interior
// samples, whose mirrored partner is not) has weight 0 and is not handed
// over; a centre that is not finite keeps the source sample without asking
// the estimator. Differences are looked up as floatTableDistance says.
//
// An estimator that declares `static constexpr bool kDeferredStore = true`
// may store its results later, so that it can work on several samples at
// once. For a sample whose weight sum reaches the floor the walk then calls
//     finishDeferred(weightSum, out, source)   out: the destination sample
// instead of finish() (`source`: the source sample, for a result the
// estimator declines), and at the end of every row
//     flush()
// after which every sample handed over so far must hold its result's low
// bits. Below the floor (or NaN) the walk stores the source sample itself
// and the estimator does not hear of it.
//
// D2 selects the half-step intensity index: on interior samples the centre is
// compared with the mean of a sample and its mirrored partner.
// Vector kernels instantiate the walk with an estimator type of their own
// level, so each instantiation is theirs alone; everything else the walk
// calls on integer planes is always inlined (no standard algorithm), so no
// function built with a level's instructions is shared with baseline code.
template <class Sample, bool D2, class Estimator>
class PlaneWalk {
    static constexpr bool kDeferred = DefersStore<Estimator>::value;
    static constexpr bool kFloat = kFloatSample<Sample>;
    using Value = SampleValue<Sample>;

public:
    PlaneWalk(const PlaneJob<Sample>& job, Estimator& estimator)
        : job_(job), est_(estimator), d_(job.weights.diameter), r_(job.weights.diameter / 2),
          halfRange_(D2 ? 2 * job.peak : job.peak) {}

    void run() { runColumns(0, job_.source.width); }

    // Only the output columns xBegin to xEnd - 1 of every row (a faster path
    // does the others).
    void runColumns(int xBegin, int xEnd) {
        est_.beginPlane(job_.weights, job_.peak);
        const int width = job_.source.width;
        const int height = job_.source.height;
        xEnd = xEnd < width ? xEnd : width;
        const int leftEnd = r_ < xEnd ? r_ : xEnd;
        for (int y = 0; y < height; ++y) {
            const bool middleRow = y >= r_ && y <= height - r_ - 1;
            int x = xBegin;
            for (; x < leftEnd; ++x) sample<false>(x, y);
            const int middleStart = width - r_ > x ? width - r_ : x;
            const int middleEnd = xEnd < middleStart ? xEnd : middleStart;
            if (middleRow) {
                for (; x < middleEnd; ++x) sample<true>(x, y);
            } else {
                for (; x < middleEnd; ++x) sample<false>(x, y);
            }
            for (; x < xEnd; ++x) sample<false>(x, y);
            if constexpr (kDeferred) est_.flush();
        }
    }

private:
    template <bool Interior>
    void sample(int x, int y) {
        const PlaneView<Sample>& src = job_.source;
        const int peak = job_.peak;
        const double* spatial = job_.weights.spatial;
        const double* diff = job_.weights.diffCentre;

        const Value c = readSample(job_.reference.row(y)[x], peak);
        Sample& out = job_.destination.row(y)[x];
        if constexpr (kFloat) {
            if (!std::isfinite(c)) {
                out = src.row(y)[x];
                return;
            }
        }
        int y0, y1, x0, x1;
        y0 = y - r_;
        y1 = y + r_;
        x0 = x - r_;
        x1 = x + r_;
        if constexpr (!Interior) {
            y0 = y0 < 0 ? 0 : y0;
            y1 = y1 > src.height - 1 ? src.height - 1 : y1;
            x0 = x0 < 0 ? 0 : x0;
            x1 = x1 > src.width - 1 ? src.width - 1 : x1;
        }
        // Aggregate initialisation: no constructor call (see above).
        const WindowGeometry geometry{x, y, y0 - (y - r_), x0 - (x - r_), y1 - y0 + 1, x1 - x0 + 1};
        est_.beginSample(geometry, c);

        double weightSum = 0.0;
        for (int yy = y0; yy <= y1; ++yy) {
            const int i = yy - y + r_;
            const Sample* row = src.row(yy);
            const Sample* mirrorRow = src.row(Interior ? 2 * y - yy : yy);
            const double* spatialRow = spatial + static_cast<std::ptrdiff_t>(i) * d_;
            for (int xx = x0; xx <= x1; ++xx) {
                const int j = xx - x + r_;
                const Value n = readSample(row[xx], peak);
                int k;
                if constexpr (kFloat) {
                    double delta;
                    if (!floatDifference<D2, Interior>(static_cast<double>(c), n,
                                                       [&] { return mirrorRow[2 * x - xx]; }, delta))
                        continue;
                    k = floatTableDistance(delta, halfRange_);
                } else {
                    k = intensityIndex<D2, Interior>(c, n, [&] { return readSample(mirrorRow[2 * x - xx], peak); });
                }
                const double w = spatialRow[j] * diff[k];
                est_.add(i, j, n, w);
                weightSum = weightSum + w;
            }
        }

        if constexpr (kDeferred) {
            if (weightSum >= kWeightSumFloor)
                est_.finishDeferred(weightSum, &out, src.row(y)[x]);
            else
                out = src.row(y)[x];
        } else {
            std::conditional_t<kFloat, float, int> result = 0;
            if (weightSum >= kWeightSumFloor && est_.finish(weightSum, result)) {
                out = static_cast<Sample>(result);  // integers: the low 8 or 16 bits
            } else {
                out = src.row(y)[x];
            }
        }
    }

    const PlaneJob<Sample>& job_;
    Estimator& est_;
    const int d_;
    const int r_;
    const int halfRange_;  // the intensity table's centre entry: peak, or 2 * peak with d2
};

template <class Sample, bool D2, class Estimator>
void walkPlane(const PlaneJob<Sample>& job, Estimator& estimator) {
    PlaneWalk<Sample, D2, Estimator>(job, estimator).run();
}

}  // namespace lisselmark

#endif
