#include "platform/fused_multiply_add.h"

#include "platform/exact_arithmetic.h"

#include <cstdint>
#include <cstring>

namespace lisselmark {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 kHiddenBit = u64(1) << 52;
constexpr u64 kFractionMask = kHiddenBit - 1;
constexpr int kMinUnitExponent = -1074;  // the last bit of a subnormal

u64 bitsOf(double x) {
    u64 bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double doubleOf(u64 bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// A finite non-zero double as m * 2^e with m in [2^52, 2^53).
struct Unpacked {
    bool negative;
    u64 mantissa;
    int exponent;
};

Unpacked unpack(double x) {
    const u64 bits = bitsOf(x);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    Unpacked u{(bits >> 63) != 0, bits & kFractionMask, 0};
    if (field == 0) {
        u.exponent = kMinUnitExponent;
        const int shift = __builtin_clzll(u.mantissa) - 11;
        u.mantissa <<= shift;
        u.exponent -= shift;
    } else {
        u.mantissa |= kHiddenBit;
        u.exponent = field - 1075;
    }
    return u;
}

int topBit(u128 x) {
    const u64 high = static_cast<u64>(x >> 64);
    return high ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<u64>(x));
}

// `x` shifted right by `n`, with a set lowest bit standing for any bits
// shifted out. The operand it is then added to or subtracted from has zeros in
// its low bits, so the sum is odd exactly when bits were lost and can never
// land on a rounding boundary that the exact sum does not reach.
u128 shiftRightSticky(u128 x, int n) {
    if (n == 0) return x;
    if (n >= 128) return x != 0 ? 1 : 0;
    const bool lost = (x & ((u128(1) << n) - 1)) != 0;
    return (x >> n) | (lost ? 1 : 0);
}

// sign * r * 2^e rounded to a double, to nearest even; r != 0.
double roundToDouble(bool negative, u128 r, int e) {
    const int top = topBit(r);
    int unitExponent = top + e - 52;
    if (unitExponent < kMinUnitExponent) unitExponent = kMinUnitExponent;
    const int shift = unitExponent - e;
    u64 mantissa;
    if (shift <= 0) {
        mantissa = static_cast<u64>(r << -shift);  // exact
    } else if (shift >= 128) {
        mantissa = 0;  // r < 2^127 lies below half of the last place
    } else {
        mantissa = static_cast<u64>(r >> shift);
        const u128 rest = r & ((u128(1) << shift) - 1);
        const u128 half = u128(1) << (shift - 1);
        if (rest > half || (rest == half && (mantissa & 1))) ++mantissa;
        if (mantissa == (kHiddenBit << 1)) {
            mantissa >>= 1;
            ++unitExponent;
        }
    }
    const u64 sign = negative ? u64(1) << 63 : 0;
    if (mantissa < kHiddenBit) return doubleOf(sign | mantissa);  // subnormal or zero
    const int field = unitExponent + 1075;
    if (field >= 0x7ff) return doubleOf(sign | (u64(0x7ff) << 52));  // overflow
    return doubleOf(sign | (u64(field) << 52) | (mantissa & kFractionMask));
}

}  // namespace

double exactFusedMultiplyAdd(double a, double b, double c) noexcept {
    // Zeros, infinities and NaNs: the plain operations give the fused result
    // (a zero product is exact), except that a finite product must not
    // overflow against an infinite addend.
    if (!std::isfinite(a) || !std::isfinite(b) || a == 0 || b == 0) return a * b + c;
    if (!std::isfinite(c)) return c;
    // The product rounded once is the answer, sign included when it underflows.
    if (c == 0) return a * b;

    const Unpacked x = unpack(a), y = unpack(b), z = unpack(c);
    // Both terms as 128-bit integers with their top bit at 124 or 125.
    u128 product = (u128(x.mantissa) * y.mantissa) << 20;  // [2^124, 2^126)
    int productExponent = x.exponent + y.exponent - 20;
    u128 addend = u128(z.mantissa) << 73;  // [2^125, 2^126)
    int addendExponent = z.exponent - 73;
    const bool productNegative = x.negative != y.negative;

    if (productExponent >= addendExponent) {
        addend = shiftRightSticky(addend, productExponent - addendExponent);
    } else {
        product = shiftRightSticky(product, addendExponent - productExponent);
        productExponent = addendExponent;
    }
    if (productNegative == z.negative) return roundToDouble(productNegative, product + addend, productExponent);
    if (product == addend) return 0.0;  // exact cancellation gives +0
    if (product > addend) return roundToDouble(productNegative, product - addend, productExponent);
    return roundToDouble(z.negative, addend - product, productExponent);
}

}  // namespace lisselmark
