// The medians' group weights as the level kernels form them: one group,
// or at a level whose vectors hold two groups' lanes, two side by side.
// Only for sources compiled once per vector level.
//
// Each lane runs the scalar walk's sequence for its own output: the same
// window samples in the same order, the weight as the same product of a
// spatial and an intensity entry, and the weight sum added in visiting
// order. The weights and sums are therefore bit-identical to the walk's. A
// level whose vectors hold fewer lanes than the group uses several per
// window position.
#ifndef LISSELMARK_ESTIMATORS_MEDIAN_GROUP_WEIGHTS_H
#define LISSELMARK_ESTIMATORS_MEDIAN_GROUP_WEIGHTS_H

#include <cstddef>
#include <cstdint>

#include "estimators/median/median_group_samples.h"
#include "estimators/median/median_kernels.h"
#include "platform/vector.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {


// Vector v of a window position's weights of kGroup outputs, each group's
// lanes to its own place (only levels with twice a group's lanes have
// storeHalves, hence a deduced vector type).
template <class Vector>
[[gnu::always_inline]] inline void storeWeights(double* const* out, int v, Vector w) {
    if constexpr (kLanes <= kMedianGroup)
        store(out[v * kLanes / kMedianGroup] + v * kLanes % kMedianGroup, w);
    else
        storeHalves(out[0], out[1], w);
}

// The weights of kGroup outputs (one group, or at AVX-512 two groups side by
// side): those of group h go to weights[h], laid out as for one group.
template <class Sample, IndexForm Form, int FixedD, int kGroup>
void groupWeights(const MedianWeightGroup<Sample, kGroup>& g, double* const* weights, double* sums, int* lowest,
                  int* highest) {
    constexpr int kVectors = kGroup / kLanes;  // per window position
    static_assert(kGroup % kLanes == 0, "a group fills whole vectors, so sample loads stay inside its columns");
    static_assert(kLanes <= kMedianGroup || kLanes == 2 * kMedianGroup, "a vector's lanes go to one or two groups");
    constexpr bool kRange = sizeof(Sample) == 1;  // 8-bit samples are read unclamped
    static_assert(!kRange || kGroup == kMedianGroup, "8-bit weights come one group at a time");
    const int d = FixedD ? FixedD : g.diameter;
    const unsigned peak = static_cast<unsigned>(g.peak);
    // 8-bit samples: each lane's lowest sample and peak minus its highest,
    // from the centre on (the layer has a minimum only).
    Ints low[kVectors], flippedHigh[kVectors];
    if constexpr (kRange) {
        alignas(16) std::uint8_t centres[kGroup + 4] = {};
        for (int l = 0; l < kGroup; ++l) centres[l] = static_cast<std::uint8_t>(g.centres[l]);
        for (int v = 0; v < kVectors; ++v) {
            low[v] = loadSamples(centres + v * kLanes);
            flippedHigh[v] = splatInt(g.peak) - low[v];
        }
    }
    const Ints peakInts = splatInt(g.peak);
    // Deeper samples form their indices in vectors, where the scalar reads'
    // loads, clamping and partner sums take longer (measured on AVX2 and
    // AVX-512): for two groups at once, and for one group where the index
    // is doubled or sums partners. Plain single groups read faster as words.
    constexpr bool kVectorIndex = sizeof(Sample) == 2 && kLanes >= kMedianGroup &&
                                  (kGroup > kMedianGroup || Form != IndexForm::Plain);
    Ints offset[kVectors];  // c, or 2c: the centre's part of the index
    if constexpr (kVectorIndex) {
        alignas(16) std::uint16_t centres[kGroup] = {};
        for (int l = 0; l < kGroup; ++l) centres[l] = static_cast<std::uint16_t>(g.centres[l]);
        for (int v = 0; v < kVectors; ++v) {
            offset[v] = loadSamples(centres + v * kLanes);
            if constexpr (Form != IndexForm::Plain) offset[v] = offset[v] + offset[v];
        }
    }

    // The intensity table is symmetric, so entry c - n is entry n - c, that
    // is base[n] with base = centre entry - c; likewise base[2n] or base[n + m]
    // with base = centre entry - 2c.
    const double* base[kVectors][kLanes];
    for (int v = 0; v < kVectors; ++v)
        for (int l = 0; l < kLanes; ++l) {
            const int c = g.centres[(v * kLanes + l) % kGroup];
            base[v][l] = g.diffCentre - (Form == IndexForm::Plain ? c : c + c);
        }
    Doubles sum[kVectors];
    for (int v = 0; v < kVectors; ++v) sum[v] = zeros();

    const Sample* row = g.window;
    const Sample* mirror = g.mirror;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    constexpr int kGroups = kGroup / kMedianGroup;
    double* out[kGroups];
    for (int h = 0; h < kGroups; ++h) out[h] = weights[h] + static_cast<std::ptrdiff_t>(g.firstRow) * d * kMedianGroup;
    for (int k = 0; k < g.rows; ++k) {
        for (int j = 0; j < d; ++j) {
            if constexpr (kVectorIndex) {
                const Doubles s = splat(spatialRow[j]);
                for (int v = 0; v < kVectors; ++v) {
                    Ints index = minUnsigned(loadSamples(row + j + v * kLanes), peakInts);
                    if constexpr (Form == IndexForm::Doubled)
                        index = index + index;
                    else if constexpr (Form == IndexForm::Mirrored)
                        index = index + minUnsigned(loadSamples(mirror - j + v * kLanes), peakInts);
                    const Doubles w = s * lookup(g.diffCentre, index - offset[v]);
                    storeWeights(out, v, w);
                    sum[v] = sum[v] + w;
                }
                for (int h = 0; h < kGroups; ++h) out[h] += kMedianGroup;
                continue;
            }
            unsigned samples[kGroup];
            readGroupSamples(row + j, peak, samples);
            if constexpr (Form == IndexForm::Doubled) {
                for (int l = 0; l < kGroup; ++l) samples[l] += samples[l];
            } else if constexpr (Form == IndexForm::Mirrored) {
                unsigned partners[kGroup];
                readGroupSamples(mirror - j, peak, partners);
                for (int l = 0; l < kGroup; ++l) samples[l] += partners[l];
            }
            if constexpr (kRange) {
                for (int v = 0; v < kVectors; ++v) {
                    const Ints n = loadSamples(row + j + v * kLanes);
                    low[v] = minUnsigned(low[v], n);
                    flippedHigh[v] = minUnsigned(flippedHigh[v], peakInts - n);
                }
            }
            const Doubles s = splat(spatialRow[j]);
            for (int v = 0; v < kVectors; ++v) {
                unsigned index[kLanes];
                for (int l = 0; l < kLanes; ++l) index[l] = samples[(v * kLanes + l) % kGroup];
                const Doubles w = s * lookupEach(base[v], index);
                storeWeights(out, v, w);
                sum[v] = sum[v] + w;
            }
            for (int h = 0; h < kGroups; ++h) out[h] += kMedianGroup;
        }
        row += g.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    for (int v = 0; v < kVectors; ++v)
        for (int l = 0; l < kLanes && v * kLanes + l < kGroup; ++l) sums[v * kLanes + l] = laneOf(sum[v], l);
    if constexpr (kRange) {
        for (int v = 0; v < kVectors; ++v) {
            std::uint8_t lows[kLanes + 4], highs[kLanes + 4];
            storeSamples(lows, low[v]);
            storeSamples(highs, peakInts - flippedHigh[v]);
            for (int l = 0; l < kLanes; ++l) {
                lowest[v * kLanes + l] = lows[l];
                highest[v * kLanes + l] = highs[l];
            }
        }
    }
}

// The common diameters get a window whose size the compiler knows.
template <class Sample, IndexForm Form, int Group>
void weightsOf(const MedianWeightGroup<Sample, Group>& g, double* const* weights, double* sums, int* lowest,
               int* highest) {
    switch (g.diameter) {
    case 3: return groupWeights<Sample, Form, 3>(g, weights, sums, lowest, highest);
    case 5: return groupWeights<Sample, Form, 5>(g, weights, sums, lowest, highest);
    case 7: return groupWeights<Sample, Form, 7>(g, weights, sums, lowest, highest);
    case 9: return groupWeights<Sample, Form, 9>(g, weights, sums, lowest, highest);
    default: return groupWeights<Sample, Form, 0>(g, weights, sums, lowest, highest);
    }
}

}  // namespace

}  // namespace lisselmark::LISSELMARK_LEVEL

#endif
