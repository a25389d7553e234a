// The argument sets the correctly rounded exp, sin and cos are tested on,
// the same on every platform: pseudo-random blocks of arguments with extra
// density where rounding is delicate, the weight tables of a grid of
// parameters, and hard-to-round arguments. The test against MPFR (native
// builds) compares every value; every build, emulated ones included,
// compares fingerprints of its values with those of MPFR's values recorded
// in rounded_math_fingerprints.h.
#ifndef LISSELMARK_TESTS_WEIGHTS_ROUNDED_MATH_CASES_H
#define LISSELMARK_TESTS_WEIGHTS_ROUNDED_MATH_CASES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "weights/rounded_math.h"
#include "weights/weight_tables.h"

namespace lisselmark::test {

enum class Function { Exp, Sin, Cos };

inline const char* functionName(Function f) { return f == Function::Exp ? "exp" : f == Function::Sin ? "sin" : "cos"; }

inline double rounded(Function f, double x) {
    return f == Function::Exp ? roundedExp(x) : f == Function::Sin ? roundedSin(x) : roundedCos(x);
}

inline std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double doubleOf(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// FNV-1a over the bits of a sequence of doubles.
class Fingerprint {
public:
    void add(double v) {
        std::uint64_t b = bitsOf(v);
        for (int i = 0; i < 8; ++i, b >>= 8) hash_ = (hash_ ^ (b & 0xff)) * 0x100000001b3u;
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325u;
};

// splitmix64: the same stream on every platform.
class Stream {
public:
    explicit Stream(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1), a multiple of 2^-53.
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // The double `steps` representable values away from x, |steps| < 2^40.
    static double stepped(double x, std::int64_t steps) {
        return doubleOf(static_cast<std::uint64_t>(static_cast<std::int64_t>(bitsOf(x)) + steps));
    }
    std::int64_t steps(int log2Range) {
        const std::int64_t range = std::int64_t(1) << log2Range;
        return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(2 * range + 1)) - range;
    }
    // 2^e for e uniform in [lo, hi), times [1, 2): log-uniform magnitudes.
    double logUniform(int lo, int hi) {
        const int e = lo + below(hi - lo);
        double v = 1.0 + unit();
        for (int i = 0; i < (e < 0 ? -e : e); ++i) v = e < 0 ? v * 0.5 : v * 2.0;
        return v;
    }

private:
    std::uint64_t state_;
};

inline constexpr double kPi = 3.141592653589793;       // the double nearest pi
inline constexpr double kHalfPi = 1.5707963267948966;  // the double nearest pi / 2

// One argument of f's domain (each draw in a statement of its own: the order
// in which a call's arguments are evaluated differs between compilers):
// uniform over it, log-uniform towards 0, and
// within a few million values of the points where the functions' rounding
// changes character (underflow, 1 - 2^-54, pi, pi / 2, the multiples of
// pi / 512 between which the reduction switches).
inline double randomArgument(Function f, Stream& s) {
    const int kind = s.below(10);
    switch (f) {
    case Function::Exp:
        switch (kind) {
        case 0:
        case 1:
        case 2: return -745.2 * s.unit();
        case 3:
        case 4: return -s.logUniform(-60, 10);
        case 5: return -706.0 - 39.2 * s.unit();                             // results near and below 2^-1022
        case 6: return Stream::stepped(-0x1.74910d52d3052p+9, s.steps(24));  // the last results above 0
        case 7: {
            const double from = s.below(2) ? -0x1p-54 : -0x1p-53;
            return Stream::stepped(from, s.steps(20));
        }
        case 8: {  // any bit pattern below 2^10, subnormals included
            const std::uint64_t field = static_cast<std::uint64_t>(s.below(0x409));
            return -doubleOf((field << 52) | (s.next() >> 12));
        }
        default: {
            const double u = s.unit();
            return -708.0 * u * s.unit();
        }
        }
    case Function::Sin:
        switch (kind) {
        case 0:
        case 1:
        case 2: return kPi * s.unit();
        case 3: return s.logUniform(-60, 2) * 0.75;
        case 4: return Stream::stepped(kPi, s.steps(30));
        case 5: return kPi - s.logUniform(-52, -4);
        case 6: {
            const double multiple = kPi / 512 * s.below(514);
            return Stream::stepped(multiple, s.steps(36));
        }
        case 7: return Stream::stepped(kHalfPi, s.steps(40));
        case 8: return Stream::stepped(0x1p-26, s.steps(30));
        default: return 3.15 * s.unit();
        }
    case Function::Cos:
        switch (kind) {
        case 0:
        case 1:
        case 2: return kHalfPi * s.unit();
        case 3: return s.logUniform(-60, 1) * 0.75;
        case 4: return Stream::stepped(kHalfPi, s.steps(30));
        case 5: return kHalfPi - s.logUniform(-53, -4);
        case 6: {
            const double multiple = kPi / 512 * s.below(514);
            return Stream::stepped(multiple, s.steps(36));
        }
        case 7: return Stream::stepped(0x1p-27, s.steps(30));
        default: return 3.15 * s.unit();
        }
    }
    return 0.0;
}

inline constexpr int kBlockSize = 1000000;
inline constexpr int kBlockCount = 10;  // 10 million arguments per function

struct BlockParam {
    Function f;
    int block;
};

inline void PrintTo(const BlockParam& p, std::ostream* os) { *os << functionName(p.f) << " block " << p.block; }

inline std::string blockName(const ::testing::TestParamInfo<BlockParam>& info) {
    return std::string(functionName(info.param.f)) + "_" + std::to_string(info.param.block);
}

inline std::vector<BlockParam> allBlocks() {
    std::vector<BlockParam> params;
    for (Function f : {Function::Exp, Function::Sin, Function::Cos})
        for (int b = 0; b < kBlockCount; ++b) params.push_back({f, b});
    return params;
}

inline std::vector<double> argumentBlock(Function f, int block) {
    Stream s(0x5eed0000u + 0x100u * static_cast<unsigned>(f) + static_cast<unsigned>(block));
    std::vector<double> args(kBlockSize);
    for (double& x : args) {
        x = randomArgument(f, s);
        if (f != Function::Exp && !(x >= 0 && x <= 3.15)) x = 3.15 * s.unit();  // log-uniform draws past the end
    }
    return args;
}

// The grid of weight tables: the kernels that call exp, sin or cos, every
// bit depth's intensity tables with d2 off and on for 40 values of idev
// (scaled by peak / 255 as creation does), and spatial tables of diameter 25
// (every distance of a smaller window too) for 20 values of sdev.
inline constexpr int kGridKernels[] = {0, 2, 7};
inline constexpr int kGridDepths[] = {8, 10, 12, 16};
inline constexpr double kGridIdevs[40] = {
    0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1.0,  1.2,  1.4,  1.5,  1.7,  2.0,  2.3,  2.5,  3.0,  3.3,  3.7,  4.0,  4.5,
    5.0,  5.5, 6.0, 6.5, 7.0, 8.0, 9.0, 10.0, 12.0, 14.0, 16.0, 20.0, 24.0, 30.0, 37.5, 45.0, 55.0, 66.6, 80.0, 100.0};
inline constexpr double kGridSdevs[20] = {0.25, 0.4, 0.5, 0.7, 0.8, 1.0, 1.2, 1.4, 1.5,  1.8,
                                          2.0,  2.5, 3.0, 3.5, 4.0, 5.0, 6.0, 7.5, 10.0, 20.0};
inline constexpr int kGridDiameter = 25;

inline int gridKernelIndex(int kernel) { return kernel == 0 ? 0 : kernel == 2 ? 1 : 2; }

// The evaluated half of an intensity table (entries centre to the end,
// entry centre + t at t or t / 2) with its arguments and deviation.
struct GridTable {
    std::vector<double> entries;
    std::vector<double> x;
    double g;
};

inline GridTable gridDiffTable(int kernel, int bits, bool d2, double idev) {
    const int peak = (1 << bits) - 1;
    const double iDev = idev * peak / 255;
    const AlignedTable table = buildDiffTable(kernel, peak, d2, iDev);
    const std::size_t centre = diffTableCentre(peak, d2);
    GridTable t{{}, {}, iDev};
    for (std::size_t i = centre; i < diffTableSize(peak, d2); ++i) {
        t.entries.push_back(table[i]);
        t.x.push_back(static_cast<double>(i - centre) / (d2 ? 2.0 : 1.0));
    }
    return t;
}

inline GridTable gridSpatialTable(int kernel, double sdev) {
    const AlignedTable table = buildSpatialTable(kernel, kGridDiameter, sdev, 1.0);
    const int r = kGridDiameter / 2;
    GridTable t{{}, {}, sdev};
    for (int i = 0; i < kGridDiameter; ++i)
        for (int j = 0; j < kGridDiameter; ++j) {
            t.entries.push_back(table[static_cast<std::size_t>(i * kGridDiameter + j)]);
            t.x.push_back(std::sqrt(static_cast<double>((i - r) * (i - r) + (j - r) * (j - r))));
        }
    return t;
}

// Hard-to-round arguments inside the ranges with their correctly rounded
// values; `run` is how many bits after the rounding bit repeat it (a random
// argument has about 1).
struct HardCase {
    Function f;
    double x;
    double expected;
    int run;
    const char* source;
};

inline const HardCase kHardCases[] = {
    // Published (Lefevre and Muller's search of the worst cases of sin in binary64).
    {Function::Sin, 0x1.598bae9e632f6p-7, 0x1.598a0aea48996p-7, 59, "published worst case"},
    // Near 0 the Taylor series puts the values next to a midpoint by construction:
    // exp(x) ~ 1 + x with 1 + x a midpoint, sin x ~ x - x^3 / 6 with x^3 / 6 half an ulp,
    // cos x ~ 1 - x^2 / 2 with x^2 / 2 = 2^-54.
    {Function::Exp, -0x1.8p-53, 0x1.fffffffffffffp-1, 51, "1 + x a midpoint"},
    {Function::Exp, -0x1.0000000000001p-54, 0x1.fffffffffffffp-1, 52, "1 + x just below the midpoint under 1"},
    {Function::Exp, -0x1p-54, 1.0, 55, "1 + x the midpoint under 1"},
    {Function::Sin, 0x1.7137449123ef5p-26, 0x1.7137449123ef5p-26, 50, "x^3 / 6 about half an ulp"},
    {Function::Sin, 0x1.7137449123ef6p-26, 0x1.7137449123ef6p-26, 52, "x^3 / 6 about half an ulp"},
    {Function::Sin, 0x1.7137449123ef7p-26, 0x1.7137449123ef6p-26, 51, "x^3 / 6 about half an ulp"},
    {Function::Cos, 0x1.6a09e667f3bccp-27, 1.0, 52, "x^2 / 2 about 2^-54"},
    {Function::Cos, 0x1.6a09e667f3bcdp-27, 0x1.fffffffffffffp-1, 52, "x^2 / 2 about 2^-54"},
    // The zeros: the doubles nearest pi and pi / 2 and their neighbours.
    {Function::Sin, kPi, 0x1.1a62633145c07p-53, 0, "the double nearest pi"},
    {Function::Sin, 0x1.921fb54442d19p+1, -0x1.72cece675d1fdp-52, 0, "the double above pi"},
    {Function::Cos, kHalfPi, 0x1.1a62633145c07p-54, 0, "the double nearest pi / 2"},
    {Function::Cos, 0x1.921fb54442d19p+0, -0x1.72cece675d1fdp-53, 0, "the double above pi / 2"},
    // The last values above 0 and the first subnormal results.
    {Function::Exp, -0x1.74910d52d3051p+9, 0x1p-1074, 0, "the smallest positive result"},
    {Function::Exp, -0x1.74910d52d3052p+9, 0.0, 0, "the largest argument rounding to 0"},
};

}  // namespace lisselmark::test

#endif
