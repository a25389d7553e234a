/*
 * Supplies random inputs for comparing regression fits: a table of named weight generators and a
 * function for sample values. A caller picks one row and column per block, then calls a generator
 * for each position with the same random engine. The engine is the only state carried between
 * calls, so the seed and the order of calls decide the data.
 */
#ifndef LISSELMARK_TESTS_REGRESSION_WEIGHT_PATTERNS_H
#define LISSELMARK_TESTS_REGRESSION_WEIGHT_PATTERNS_H

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace lisselmark::test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

using Rng = std::mt19937_64;

inline double uniform(Rng& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
// The distribution is built anew on each call, so nothing drawn earlier lingers outside the
// engine.
inline bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }
// Both bounds are inclusive and lo must not exceed hi: an index into n items is pick(rng, 0, n -
// 1), with n at least 1.
inline int32_t pick(Rng& rng, int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

// Fills the block's weights: called with the block position and the block's
// chosen row and column (for the single-row and single-column patterns).
struct WeightPattern {
    const char* name;
    std::function<double(Rng&, int32_t i, int32_t j, int32_t row, int32_t col)> weight;
};

inline const std::vector<WeightPattern>& weightPatterns() {
    // Built once, on the first call, and shared afterwards. A caller that runs one engine through
    // the whole list gets different draws for the later patterns when an entry is added, removed
    // or moved.
    static const std::vector<WeightPattern> patterns = {
        {"uniform", [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return uniform(g, 0.0, 1.0); }},
        {"ones", [](Rng&, int32_t, int32_t, int32_t, int32_t) { return 1.0; }},
        {"1e-300 to 1e300",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return std::pow(10.0, uniform(g, -300.0, 300.0)); }},
        {"huge", [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return uniform(g, 1e306, 1e308); }},
        {"near the threshold", [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return uniform(g, 1e-9, 1e-7); }},
        {"bilateral",
         [](Rng& g, int32_t i, int32_t j, int32_t row, int32_t col) {
             // The first factor is 1 at the chosen position and falls with squared distance: about
             // 0.78 one step away, 0.37 two steps away along an axis. The second scales each
             // weight by a random factor between about 0.0025 and 1.
             const double di = i - row, dj = j - col;
             return std::exp(-(di * di + dj * dj) / 4.0) * std::exp(-uniform(g, 0.0, 6.0));
         }},
        {"mostly zero", [](Rng& g, int32_t, int32_t, int32_t,
                           int32_t) { return chance(g, 0.75) ? (chance(g, 0.5) ? 0.0 : -0.0) : uniform(g, 0.0, 1.0); }},
        {"all zero", [](Rng&, int32_t, int32_t, int32_t, int32_t) { return 0.0; }},
        {"single row",
         [](Rng& g, int32_t i, int32_t, int32_t row, int32_t) { return i == row ? uniform(g, 0.0, 1.0) : 0.0; }},
        {"single column",
         [](Rng& g, int32_t, int32_t j, int32_t, int32_t col) { return j == col ? uniform(g, 0.0, 1.0) : 0.0; }},
        {"single sample", [](Rng& g, int32_t i, int32_t j, int32_t row,
                             int32_t col) { return i == row && j == col ? uniform(g, 0.0, 1.0) : 0.0; }},
        {"denormal", [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return kDenormMin * pick(g, 0, 1 << 20); }},
        {"denormal and normal",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) {
             // Starting at 1 rather than 0 keeps the tiny weights from vanishing, so they really
             // mix with ordinary ones.
             return chance(g, 0.5) ? kDenormMin * pick(g, 1, 1000) : uniform(g, 0.0, 1.0);
         }},
        {"some infinite",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return chance(g, 0.1) ? kInf : uniform(g, 0.0, 1.0); }},
        {"one infinite", [](Rng& g, int32_t i, int32_t j, int32_t row,
                            int32_t col) { return i == row && j == col ? kInf : uniform(g, 0.0, 1.0); }},
        {"some NaN",
         [](Rng& g, int32_t, int32_t, int32_t, int32_t) { return chance(g, 0.1) ? kNaN : uniform(g, 0.0, 1.0); }},
    };
    return patterns;
}

// Sample values of a plane's range: noise, a constant, or an exact plane.
inline double sampleValue(Rng& rng, int kind, int32_t peak, int32_t i, int32_t j) {
    // With peak 255 the constant is 85 and the plane starts at 63. On an 11 x 11 block the plane
    // runs from 43 to 93, inside the sample range; a much larger block or smaller peak could leave
    // it.
    switch (kind) {
    case 0: return pick(rng, 0, peak);
    case 1: return peak / 3;
    default: return (peak / 4) + 3.0 * i - 2.0 * j;
    }
}

}  // namespace lisselmark::test

#endif
