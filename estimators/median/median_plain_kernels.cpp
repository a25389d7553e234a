// The scalar level's medians' kernels in plain loops (median_plain_kernels.h).
//
// Each lane runs the scalar walk's sequence for its own output: the same
// window samples in the same order, the weight as the same product of a
// spatial and an intensity entry, the weight sum (and, 8-bit, each bin)
// added in visiting order. The window's size is left to run time: fixed
// sizes unrolled here measured slower (the sums then went through memory).

#include "estimators/median/median_plain_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "estimators/median/ordered_search.h"
#include "estimators/output_limits.h"
#include "estimators/plane_walk.h"
#include "weights/float_samples.h"

namespace lisselmark::scalar {

namespace {

// The intensity table's index, from its centre, of sample n of a window
// with centre c; `partner` reads the mirrored partner (Mirrored only).
template <IndexForm Form, class Partner>
[[gnu::always_inline]] inline int intensityAt(int c, int n, Partner partner) {
    if constexpr (Form == IndexForm::Plain)
        return c - n;
    else if constexpr (Form == IndexForm::Doubled)
        return 2 * (c - n);
    else
        return 2 * c - n - partner();
}

// The weights of outputs First to First + kMedianGroup - 1 of g's.
template <class Sample, IndexForm Form, int First, int Group>
void groupWeights(const MedianWeightGroup<Sample, Group>& g, double* weights, double* sums, int* lowest,
                  int* highest) {
    constexpr int first = First;
    constexpr int G = kMedianGroup;
    constexpr bool kRange = sizeof(Sample) == 1;  // 8-bit: lowest and highest too
    const int d = g.diameter;
    double sum[G] = {};
    int low[G], high[G];
    for (int l = 0; l < G; ++l) low[l] = high[l] = g.centres[first + l];
    const Sample* row = g.window + first;
    const Sample* mirror = Form == IndexForm::Mirrored ? g.mirror + first : nullptr;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    double* out = weights + static_cast<std::ptrdiff_t>(g.firstRow) * d * G;
    for (int k = 0; k < g.rows; ++k) {
        for (int j = 0; j < d; ++j, out += G) {
            for (int l = 0; l < G; ++l) {
                const int n = readSample(row[j + l], g.peak);
                const int index =
                    intensityAt<Form>(g.centres[first + l], n, [&] { return readSample(mirror[l - j], g.peak); });
                const double w = spatialRow[j] * g.diffCentre[index];
                out[l] = w;
                sum[l] = sum[l] + w;
                if constexpr (kRange) {
                    low[l] = std::min(low[l], n);
                    high[l] = std::max(high[l], n);
                }
            }
        }
        row += g.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    for (int l = 0; l < G; ++l) {
        sums[l] = sum[l];
        if constexpr (kRange) {
            lowest[l] = low[l];
            highest[l] = high[l];
        }
    }
}

// Lane l's weight of the sample in column j of a window row (row, its
// mirrored partner row mirror), as the walk forms it.
template <IndexForm Form, class Sample>
auto integerWeight(const MedianWeightGroup<Sample, kByteMedianGroup>& g) {
    return [&g](const Sample* row, const Sample* mirror, const double* spatialRow, int j, int l) {
        const int n = readSample(row[j + l], g.peak);
        const int index = intensityAt<Form>(g.centres[l], n, [&] { return readSample(mirror[l - j], g.peak); });
        return spatialRow[j] * g.diffCentre[index];
    };
}
// The float rule's weight of sample n for centre c (m, read only in the
// mirrored form, its partner): +0.0 for a sample left out.
template <IndexForm Form, bool CheckFinite, class Partner>
double floatTapWeight(float n, float c, Partner m, double spatial, const double* diffCentre, int halfRange) {
    const double centre = c;
    bool handed = !CheckFinite || (std::isfinite(c) && std::isfinite(n));
    double delta;
    if constexpr (Form == IndexForm::Plain) {
        delta = centre - static_cast<double>(n);
    } else if constexpr (Form == IndexForm::Mirrored) {
        const double partner = m();
        handed = handed && (!CheckFinite || std::isfinite(partner));
        delta = (2.0 * centre - static_cast<double>(n)) - partner;
    } else {
        delta = 2.0 * (centre - static_cast<double>(n));
    }
    delta = handed ? delta : 0.0;
    return handed ? spatial * diffCentre[floatTableDistance(delta, halfRange)] : 0.0;
}
// The same by the float rule.
template <IndexForm Form, bool CheckFinite>
auto floatWeight(const MedianWeightGroup<float, kByteMedianGroup>& g) {
    const int halfRange = Form == IndexForm::Plain ? g.peak : 2 * g.peak;
    return [&g, halfRange](const float* row, const float* mirror, const double* spatialRow, int j, int l) {
        return floatTapWeight<Form, CheckFinite>(
            row[j + l], g.centres[l], [&] { return mirror[l - j]; }, spatialRow[j], g.diffCentre, halfRange);
    };
}

// Lane l's histogram is bins[l * kBins ..]: each window sample's weight goes
// into its lane's bin as it is formed (binOf(row k, column u of the group's
// windows, value n): the value itself for 8-bit samples, its rank for deeper
// ones), and each lane is searched from its own lowest bin to its highest
// (centre included), which are all that need clearing afterwards.
template <class Sample, class WeightOf, class BinOf>
unsigned histogramMedians(const MedianWeightGroup<Sample, kByteMedianGroup>& g, const int* centreBins,
                          WeightOf weightOf, BinOf binOf, const MedianBonus& bonus, double* bins, int* medians) {
    constexpr int G = kByteMedianGroup;
    constexpr int kBins = 256;
    static_assert(G * kBins <= kByteMedianBins, "one histogram per lane fits the kernel's bins");
    const int d = g.diameter;
    double sum[G] = {};
    int low[G], high[G];
    for (int l = 0; l < G; ++l) low[l] = high[l] = centreBins[l];
    const Sample* row = g.window;
    const Sample* mirror = g.mirror;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    for (int k = 0; k < g.rows; ++k) {
        for (int j = 0; j < d; ++j) {
            for (int l = 0; l < G; ++l) {
                const double w = weightOf(row, mirror, spatialRow, j, l);
                const int b = binOf(k, j + l, row[j + l]);
                double& bin = bins[l * kBins + b];
                bin = bin + w;
                sum[l] = sum[l] + w;
                low[l] = std::min(low[l], b);
                high[l] = std::max(high[l], b);
            }
        }
        row += g.stride;
        // Only a mirrored form has a partner row; moving a null pointer is undefined.
        if (mirror) mirror -= g.stride;
        spatialRow += d;
    }
    unsigned found = 0;
    for (int l = 0; l < G; ++l) {
        double* lane = bins + l * kBins;
        double total = sum[l];
        if (bonus.centreWeighted) {
            lane[centreBins[l]] = lane[centreBins[l]] + bonus.weight;
            total = total + bonus.weight;
        }
        if (sum[l] >= kWeightSumFloor && std::isfinite(total)) {
            const double half = total * 0.5;
            double running = 0.0;
            for (int value = low[l]; value <= high[l]; ++value) {
                running = running + lane[value];
                if (running > half) {
                    medians[l] = value;
                    found |= 1u << l;
                    break;
                }
            }
        }
        std::fill(lane + low[l], lane + high[l] + 1, 0.0);
    }
    return found;
}

// Lane l's weight of the sample in row k, column c of the union of the
// group's windows at keyed[(k * width + c) * G + l]; +0.0 outside its
// window and for a sample left out.
template <IndexForm Form, bool CheckFinite>
void floatWeights(const MedianWeightGroup<float>& g, double* keyed, double* sums) {
    constexpr int G = kMedianGroup;
    const int d = g.diameter;
    const int width = d + G - 1;
    const int halfRange = Form == IndexForm::Plain ? g.peak : 2 * g.peak;
    // Columns at either end lie outside some lanes' windows.
    std::fill(keyed, keyed + static_cast<std::ptrdiff_t>(g.rows) * width * G, 0.0);
    double sum[G] = {};
    const float* row = g.window;
    const float* mirror = g.mirror;
    const double* spatialRow = g.spatial + static_cast<std::ptrdiff_t>(g.firstRow) * d;
    for (int k = 0; k < g.rows; ++k) {
        double* out = keyed + static_cast<std::ptrdiff_t>(k) * width * G;
        for (int j = 0; j < d; ++j, out += G) {
            for (int l = 0; l < G; ++l) {
                const double w = floatTapWeight<Form, CheckFinite>(
                    row[j + l], g.centres[l], [&] { return mirror[l - j]; }, spatialRow[j], g.diffCentre, halfRange);
                out[l * G + l] = w;
                sum[l] = sum[l] + w;
            }
        }
        row += g.stride;
        // Only the mirrored form has a partner row; moving a null pointer is undefined.
        if constexpr (Form == IndexForm::Mirrored) mirror -= g.stride;
        spatialRow += d;
    }
    for (int l = 0; l < G; ++l) sums[l] = sum[l];
}

}  // namespace

template <class Sample, IndexForm Form>
void plainGroupWeights(const MedianWeightGroup<Sample>& g, double* weights, double* sums, int* lowest, int* highest) {
    groupWeights<Sample, Form, 0>(g, weights, sums, lowest, highest);
}

template <IndexForm Form>
void plainPairWeights(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>& g, double* const* weights,
                      double* sums) {
    groupWeights<std::uint16_t, Form, 0>(g, weights[0], sums, nullptr, nullptr);
    groupWeights<std::uint16_t, Form, kMedianGroup>(g, weights[1], sums + kMedianGroup, nullptr, nullptr);
}

unsigned plainSearchPair(const OrderedKeys<std::uint16_t>* keys, const double* halves, unsigned searching,
                         std::uint16_t* results) {
    constexpr unsigned kGroupBits = (1u << kMedianGroup) - 1;
    unsigned found = 0;
    for (int h = 0; h < 2; ++h) {
        const int shift = h * kMedianGroup;
        found |= searchInOrder(keys[h], halves + shift, searching >> shift & kGroupBits, results + shift) << shift;
    }
    return found;
}

template <IndexForm Form>
unsigned plainByteMedians(const MedianWeightGroup<std::uint8_t, kByteMedianGroup>& g, const MedianBonus& bonus,
                          double* bins, int* medians) {
    int centreBins[kByteMedianGroup];
    for (int l = 0; l < kByteMedianGroup; ++l) centreBins[l] = g.centres[l];
    return histogramMedians(g, centreBins, integerWeight<Form>(g), [](int, int, int n) { return n; }, bonus, bins,
                            medians);
}

template <IndexForm Form>
unsigned plainRankedMedians(const MedianWeightGroup<std::uint16_t, kByteMedianGroup>* groups, const GroupRanks* ranks,
                            int groupCount, const MedianBonus& bonus, double* bins, int* medians) {
    unsigned found = 0;
    for (int h = 0; h < groupCount; ++h) {
        const GroupRanks& own = ranks[h];
        int centreBins[kByteMedianGroup];
        for (int l = 0; l < kByteMedianGroup; ++l) centreBins[l] = own.centres[l];
        const auto binOf = [&own](int k, int u, int) { return static_cast<int>(own.window[k * own.width + u]); };
        found |= histogramMedians(groups[h], centreBins, integerWeight<Form>(groups[h]), binOf, bonus, bins,
                                  medians + h * kByteMedianGroup)
                 << (h * kByteMedianGroup);
    }
    return found;
}

template <bool AllFinite, IndexForm Form>
unsigned plainFloatRankedMedians(const MedianWeightGroup<float, kByteMedianGroup>* groups, const GroupRanks* ranks,
                                 int groupCount, const MedianBonus& bonus, double* bins, int* medians) {
    unsigned found = 0;
    for (int h = 0; h < groupCount; ++h) {
        const GroupRanks& own = ranks[h];
        int centreBins[kByteMedianGroup];
        for (int l = 0; l < kByteMedianGroup; ++l) centreBins[l] = own.centres[l];
        const auto binOf = [&own](int k, int u, float) { return static_cast<int>(own.window[k * own.width + u]); };
        found |= histogramMedians(groups[h], centreBins, floatWeight<Form, !AllFinite>(groups[h]), binOf, bonus, bins,
                                  medians + h * kByteMedianGroup)
                 << (h * kByteMedianGroup);
    }
    return found;
}

template <bool AllFinite, IndexForm Form>
void plainFloatWeights(const MedianWeightGroup<float>& g, double* keyed, double* sums) {
    floatWeights<Form, !AllFinite>(g, keyed, sums);
}

void plainCountSmallerKeys(const std::uint32_t* keys, int count, std::uint32_t* smaller) {
    for (int a = 0; a < count; ++a) {
        const std::uint32_t key = keys[a];
        std::uint32_t less = 0;
        for (int b = 0; b < count; ++b) less += keys[b] < key;
        smaller[a] = less;
    }
}

#define LM_PLAIN_KERNELS(Form)                                                                                     \
    template void plainGroupWeights<std::uint8_t, IndexForm::Form>(const MedianWeightGroup<std::uint8_t>&, double*, \
                                                                    double*, int*, int*);                          \
    template void plainGroupWeights<std::uint16_t, IndexForm::Form>(const MedianWeightGroup<std::uint16_t>&,       \
                                                                     double*, double*, int*, int*);                \
    template void plainPairWeights<IndexForm::Form>(const MedianWeightGroup<std::uint16_t, 2 * kMedianGroup>&,     \
                                                    double* const*, double*);                                      \
    template unsigned plainByteMedians<IndexForm::Form>(const MedianWeightGroup<std::uint8_t, kByteMedianGroup>&,  \
                                                        const MedianBonus&, double*, int*);                        \
    template unsigned plainRankedMedians<IndexForm::Form>(                                                         \
        const MedianWeightGroup<std::uint16_t, kByteMedianGroup>*, const GroupRanks*, int, const MedianBonus&,     \
        double*, int*);                                                                                                     \
    template unsigned plainFloatRankedMedians<false, IndexForm::Form>(                                            \
        const MedianWeightGroup<float, kByteMedianGroup>*, const GroupRanks*, int, const MedianBonus&, double*,    \
        int*);                                                                                                     \
    template unsigned plainFloatRankedMedians<true, IndexForm::Form>(                                             \
        const MedianWeightGroup<float, kByteMedianGroup>*, const GroupRanks*, int, const MedianBonus&, double*,    \
        int*);                                                                                                     \
    template void plainFloatWeights<false, IndexForm::Form>(const MedianWeightGroup<float>&, double*, double*);    \
    template void plainFloatWeights<true, IndexForm::Form>(const MedianWeightGroup<float>&, double*, double*);
LM_PLAIN_KERNELS(Plain)
LM_PLAIN_KERNELS(Doubled)
LM_PLAIN_KERNELS(Mirrored)
#undef LM_PLAIN_KERNELS

}  // namespace lisselmark::scalar
