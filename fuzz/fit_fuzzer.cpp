// The plane fit on random blocks, positions and weights, zeros, denormals,
// 1e+-300, infinities and NaN included. The result must lie in 0..peak, the
// buffers must be unchanged, and the result must equal the dense reference
// whenever the block's values are finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "dense_regression_fit.h"
#include "finding.h"
#include "fuzz_values.h"
#include "weighted_regression_fit.h"

namespace lisselmark::fuzz {
namespace {

// Draws 0..17 against 14 table entries: 0..13 take the weight at that index, 14 asks pickFloat,
// and 15..17 give a weight in 0..1. The bounds are computed from the table's size, so an added
// entry is reachable without changing them.
double pickWeight(FuzzedDataProvider& in) {
    using D = std::numeric_limits<double>;
    static constexpr double kNotable[] = {0.0,      -0.0,     1.0,           0.3,           1e-9,
                                          1e-7,     1e-300,   1e300,         1e-14,         D::denorm_min(),
                                          D::min(), D::max(), D::infinity(), D::quiet_NaN()};
    const unsigned choice = in.ConsumeIntegralInRange<unsigned>(0, 3 + sizeof kNotable / sizeof kNotable[0]);
    if (choice < sizeof kNotable / sizeof kNotable[0]) return kNotable[choice];
    if (choice == sizeof kNotable / sizeof kNotable[0]) return pickFloat(in);
    return in.ConsumeFloatingPointInRange<double>(0.0, 1.0);
}

// With samplesOnly the test short-circuits before its draw, so that mode spends no input on the
// choice. Otherwise one choice in eight goes to pickFloat and the rest are whole numbers in
// 0..peak.
double pickValue(FuzzedDataProvider& in, int peak, bool samplesOnly) {
    if (samplesOnly || in.ConsumeIntegralInRange(0, 7) != 0) return in.ConsumeIntegralInRange(0, peak);
    return pickFloat(in);
}

// Half of the choices (3..5) give the peak of an 8- to 16-bit sample: a shift of 10 gives 1023.
// Case 1 is the largest int32, where the upper bound tested in runOne cannot trip and just the
// lower one counts.
int pickPeak(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: return 1;
    case 1: return std::numeric_limits<std::int32_t>::max();
    case 2: return in.ConsumeIntegralInRange(1, 1 << 20);
    default: return (1 << in.ConsumeIntegralInRange(8, 16)) - 1;
    }
}

// Compares bytes, since == would call an unchanged NaN different and would miss 0.0 turning into
// -0.0.
bool sameBits(const double* a, const double* b, std::size_t count) {
    return std::memcmp(a, b, count * sizeof(double)) == 0;
}

void runOne(FuzzedDataProvider& in) {
    const int diameter = in.ConsumeIntegralInRange(1, 11);
    const int radius = diameter >> 1;
    const int validRows = in.ConsumeIntegralInRange(0, diameter);
    const int validCols = in.ConsumeIntegralInRange(0, diameter);
    // The offset is limited so that the block stays inside the d x d buffer: with d = 5 and 3
    // valid rows it is 0..2. Zero valid rows or columns are allowed, so an empty block is tried
    // too.
    const int firstRow = in.ConsumeIntegralInRange(0, diameter - validRows);
    const int firstCol = in.ConsumeIntegralInRange(0, diameter - validCols);
    const int peak = pickPeak(in);
    const bool samplesOnly = in.ConsumeBool();

    // Exactly d x d elements each, so that any read outside is a finding.
    const std::size_t count = static_cast<std::size_t>(diameter) * diameter;
    auto values = std::make_unique<double[]>(count);
    auto weights = std::make_unique<double[]>(count);
    for (std::size_t k = 0; k < count; ++k) {
        values[k] = pickValue(in, peak, samplesOnly);
        weights[k] = pickWeight(in);
    }
    auto valuesBefore = std::make_unique<double[]>(count);
    auto weightsBefore = std::make_unique<double[]>(count);
    std::memcpy(valuesBefore.get(), values.get(), count * sizeof(double));
    std::memcpy(weightsBefore.get(), weights.get(), count * sizeof(double));

    const std::int32_t result = weightedRegressionFit(values.get(), weights.get(), validCols, validRows, firstCol,
                                                      firstRow, radius, diameter, peak);
    const std::string call = "fit of a " + std::to_string(validRows) + "x" + std::to_string(validCols) + " block at " +
                             std::to_string(firstRow) + "," + std::to_string(firstCol) +
                             " in d=" + std::to_string(diameter) + ", peak " + std::to_string(peak);
    // The range and buffer checks come before the finiteness test, so they apply to infinite and
    // NaN values too.
    if (result < 0 || result > peak) finding(call + " returned " + std::to_string(result));
    if (!sameBits(values.get(), valuesBefore.get(), count) || !sameBits(weights.get(), weightsBefore.get(), count))
        finding(call + " changed its input buffers");

    // Looks at the block's values alone: a NaN weight, or a NaN value outside the block, does not
    // skip the comparison. An empty block leaves this true and is compared as well.
    bool finite = true;
    for (int i = 0; i < validRows; ++i)
        for (int j = 0; j < validCols; ++j)
            finite = finite && std::isfinite(values[static_cast<std::size_t>(firstRow + i) * diameter + firstCol + j]);
    if (!finite) return;
    const std::int32_t dense = reference::denseRegressionFit(values.get(), weights.get(), validCols, validRows,
                                                             firstCol, firstRow, radius, diameter, peak);
    if (dense != result)
        finding(call + " returned " + std::to_string(result) + ", the dense reference " + std::to_string(dense));
}

}  // namespace
}  // namespace lisselmark::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    lisselmark::fuzz::runOne(in);
    return 0;
}
