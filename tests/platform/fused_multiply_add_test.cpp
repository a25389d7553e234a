#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "hardware_fma.h"
#include "platform/fused_multiply_add.h"

namespace lisselmark {
namespace {

std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double doubleOf(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Equal to the bit, any NaN matching any NaN.
bool same(double x, double y) { return (std::isnan(x) && std::isnan(y)) || bitsOf(x) == bitsOf(y); }

struct Triple {
    double a, b, c;
};

// Operands that stress every part of the rounding: any bit pattern, products
// cancelled by an addend close to their rounded value, results near and
// below the smallest normal, and near overflow.
std::vector<Triple> hardTriples(std::size_t perKind) {
    std::mt19937_64 random(20261224);
    std::uniform_int_distribution<int> exponent(-60, 60), ulps(-4, 4), tinyExponent(-560, -480);
    auto mantissa = [&random]() { return 1.0 + double(random() >> 11) * 0x1p-53; };
    auto sign = [&random]() { return (random() & 1) ? -1.0 : 1.0; };
    std::vector<Triple> triples;
    for (std::size_t i = 0; i < perKind; ++i) {
        triples.push_back({doubleOf(random()), doubleOf(random()), doubleOf(random())});

        const double a = sign() * std::ldexp(mantissa(), exponent(random));
        const double b = sign() * std::ldexp(mantissa(), exponent(random));
        const double rounded = a * b;
        triples.push_back({a, b, -std::nextafter(rounded, ulps(random) > 0 ? rounded * 2 : 0.0)});
        triples.push_back({a, b, -rounded + std::ldexp(rounded, -53 - (i % 60)) * ulps(random)});

        const double ta = sign() * std::ldexp(mantissa(), tinyExponent(random));
        const double tb = std::ldexp(mantissa(), -1074 - tinyExponent(random) + int(i % 80));
        triples.push_back({ta, tb, sign() * doubleOf(random() % (std::uint64_t(1) << 53))});

        const double big = std::ldexp(mantissa(), 511 + int(i % 4));
        triples.push_back({big, sign() * std::ldexp(mantissa(), 510), -sign() * std::ldexp(mantissa(), 1023)});
    }
    return triples;
}

TEST(FusedMultiplyAdd, SpecialOperandsAndRoundingCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double min = std::numeric_limits<double>::denorm_min();
    const double max = std::numeric_limits<double>::max();
    const struct {
        double a, b, c, expected;
    } cases[] = {
        {1 + 0x1p-52, 1 - 0x1p-52, -1.0, -0x1p-104},  // all of the product's low bits survive
        {1 + 0x1p-27, 1 + 0x1p-27, -1.0, 0x1p-26 + 0x1p-54},
        {1.0, 1.0, 0x1p-53, 1.0},                       // a tie, to even
        {1.0, 1.0 + 0x1p-52, 0x1p-53, 1.0 + 0x1p-51},   // a tie, to even upwards
        {1.0, 1.0, 0x1p-53 + 0x1p-105, 1.0 + 0x1p-52},  // just above the tie
        {2.0, 3.0, -6.0, 0.0},                          // exact cancellation gives +0
        {-2.0, 3.0, 6.0, 0.0},
        {0.0, 5.0, -0.0, 0.0},
        {-0.0, 5.0, -0.0, -0.0},
        {-0.0, 5.0, 0.0, 0.0},
        {min, 0.5, 0.0, 0.0},    // underflow ties to the even zero
        {min, -0.5, 0.0, -0.0},  // and keeps the product's sign
        {min, 0.75, 0.0, min},
        {min, 0.5, min, 2 * min},  // subnormal tie rounds to even
        {0x1p-1022, 0.5, -0x1p-1074, 0x1p-1023 - 0x1p-1074},
        {max, 2.0, -max, max},  // the product alone would overflow
        {max, 1.0, max, inf},
        {-max, 1.0, -max, -inf},
        {max, max, -inf, -inf},  // finite product, infinite addend
        {inf, 0.0, 1.0, nan},
        {inf, 2.0, -inf, nan},
        {inf, -2.0, 1.0, -inf},
        {nan, 1.0, 1.0, nan},
        {1.0, 1.0, nan, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hexfloat << c.a << " * " << c.b << " + " << c.c);
        EXPECT_PRED2(same, exactFusedMultiplyAdd(c.a, c.b, c.c), c.expected);
        EXPECT_PRED2(same, fusedMultiplyAdd(c.a, c.b, c.c), c.expected);
    }
}

// How often `fma` differs from `reference` on the hard triples; the first
// few differences are reported.
template <class Fma, class Reference>
int mismatches(Fma fma, Reference reference) {
    int count = 0;
    for (const Triple& t : hardTriples(200000)) {
        const double expected = reference(t.a, t.b, t.c), got = fma(t.a, t.b, t.c);
        if (!same(got, expected) && ++count <= 10)
            ADD_FAILURE() << std::hexfloat << t.a << " * " << t.b << " + " << t.c << ": expected " << expected
                          << ", got " << got;
    }
    return count;
}

TEST(FusedMultiplyAdd, MatchesTheProcessorsInstruction) {
    if (!test::hardwareFmaAvailable()) GTEST_SKIP() << "the processor has no fused multiply-add instruction";
    EXPECT_EQ(mismatches(exactFusedMultiplyAdd, test::hardwareFma), 0);
    EXPECT_EQ(mismatches(fusedMultiplyAdd, test::hardwareFma), 0);
}

TEST(FusedMultiplyAdd, MatchesTheGnuCLibrary) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the C library is not glibc";
#else
    EXPECT_EQ(mismatches(exactFusedMultiplyAdd, [](double a, double b, double c) { return std::fma(a, b, c); }), 0);
#endif
}

}  // namespace
}  // namespace lisselmark
