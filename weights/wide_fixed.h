// Unsigned fixed-point numbers of L 64-bit limbs with 16 integer bits, for
// the slow, precise paths of the correctly rounded functions. Every
// operation is exact except the ones named truncating, which drop the bits
// below the unit U = 2^-(64 L - 16) and so err by less than U, downwards.
#ifndef LISSELMARK_WEIGHTS_WIDE_FIXED_H
#define LISSELMARK_WEIGHTS_WIDE_FIXED_H

#include <cstdint>
#include <cstring>

#include "weights/power_of_two.h"

namespace lisselmark::rounded_math {

template <int L>
struct WideFixed {
    static_assert(L >= 2, "at least two limbs");
    using u64 = std::uint64_t;
    using u128 = unsigned __int128;
    static constexpr int kFractionBits = 64 * L - 16;

    u64 limb[L] = {};  // least significant first

    static WideFixed one() {
        WideFixed r;
        r.limb[L - 1] = u64(1) << 48;
        return r;
    }

    // A small count of units.
    static WideFixed units(u64 n) {
        WideFixed r;
        r.limb[0] = n;
        return r;
    }

    // The top L limbs of a constant of `count` limbs in the same format with
    // more fraction bits: truncated, so below the constant by less than U.
    static WideFixed truncatedFrom(const u64* limbs, int count) {
        WideFixed r;
        for (int i = 0; i < L; ++i) r.limb[i] = limbs[count - L + i];
        return r;
    }

    // x >= 0, finite, below 2^16, with no set bit below U: exact.
    static WideFixed fromDouble(double x) {
        WideFixed r;
        if (x == 0) return r;
        u64 bits;
        std::memcpy(&bits, &x, sizeof bits);
        const int field = static_cast<int>((bits >> 52) & 0x7ff);
        u64 mantissa = bits & ((u64(1) << 52) - 1);
        int exponent;  // x = mantissa * 2^exponent
        if (field == 0) {
            exponent = -1074;
        } else {
            mantissa |= u64(1) << 52;
            exponent = field - 1075;
        }
        const int position = exponent + kFractionBits;  // >= 0 by the precondition
        const int index = position / 64, shift = position % 64;
        r.limb[index] = mantissa << shift;
        if (shift > 11 && index + 1 < L) r.limb[index + 1] = mantissa >> (64 - shift);
        return r;
    }

    bool isZero() const {
        for (int i = 0; i < L; ++i)
            if (limb[i] != 0) return false;
        return true;
    }

    friend bool operator<(const WideFixed& a, const WideFixed& b) {
        for (int i = L - 1; i >= 0; --i)
            if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
        return false;
    }

    friend WideFixed operator+(const WideFixed& a, const WideFixed& b) {
        WideFixed r;
        u64 carry = 0;
        for (int i = 0; i < L; ++i) {
            const u128 t = u128(a.limb[i]) + b.limb[i] + carry;
            r.limb[i] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        return r;
    }

    // a - b for a >= b.
    friend WideFixed operator-(const WideFixed& a, const WideFixed& b) {
        WideFixed r;
        u64 borrow = 0;
        for (int i = 0; i < L; ++i) {
            const u64 d = a.limb[i] - b.limb[i];
            const u64 nextBorrow = (a.limb[i] < b.limb[i]) || (d < borrow) ? 1 : 0;
            r.limb[i] = d - borrow;
            borrow = nextBorrow;
        }
        return r;
    }

    // The product truncated to a multiple of U; the product must stay below 2^16.
    friend WideFixed operator*(const WideFixed& a, const WideFixed& b) {
        u64 full[2 * L] = {};
        for (int i = 0; i < L; ++i) {
            u64 carry = 0;
            for (int j = 0; j < L; ++j) {
                const u128 t = u128(a.limb[i]) * b.limb[j] + full[i + j] + carry;
                full[i + j] = static_cast<u64>(t);
                carry = static_cast<u64>(t >> 64);
            }
            full[i + L] = carry;
        }
        // Shift right by 64 L - 16 = 64 (L - 1) + 48 bits.
        WideFixed r;
        for (int k = 0; k < L; ++k) r.limb[k] = (full[k + L - 1] >> 48) | (full[k + L] << 16);
        return r;
    }

    // Exact, the product staying below 2^16.
    WideFixed times(u64 k) const {
        WideFixed r;
        u64 carry = 0;
        for (int i = 0; i < L; ++i) {
            const u128 t = u128(limb[i]) * k + carry;
            r.limb[i] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        return r;
    }

    // Truncating division by d > 0.
    WideFixed dividedBy(u64 d) const {
        WideFixed r;
        u64 rest = 0;
        for (int i = L - 1; i >= 0; --i) {
            const u128 current = (u128(rest) << 64) | limb[i];
            r.limb[i] = static_cast<u64>(current / d);
            rest = static_cast<u64>(current % d);
        }
        return r;
    }

    // Index of the highest set bit; -1 for zero.
    int topBit() const {
        for (int i = L - 1; i >= 0; --i)
            if (limb[i] != 0) return 64 * i + 63 - __builtin_clzll(limb[i]);
        return -1;
    }

    bool bit(int p) const { return p >= 0 && p < 64 * L && ((limb[p / 64] >> (p % 64)) & 1) != 0; }

    bool anyBitBelow(int p) const {
        if (p <= 0) return false;
        const int index = p / 64, shift = p % 64;
        for (int i = 0; i < index && i < L; ++i)
            if (limb[i] != 0) return true;
        return index < L && shift != 0 && (limb[index] & ((u64(1) << shift) - 1)) != 0;
    }

    // The 64 bits from bit p up (p >= 0).
    u64 bitsFrom(int p) const {
        const int index = p / 64, shift = p % 64;
        if (index >= L) return 0;
        u64 r = limb[index] >> shift;
        if (shift != 0 && index + 1 < L) r |= limb[index + 1] << (64 - shift);
        return r;
    }

    // This number times 2^scale (in units of U: value = n U 2^scale) rounded
    // to the nearest double, ties to even, subnormals and underflow to 0
    // included. The rounding is a non-decreasing function of the number.
    double roundedTimesPowerOfTwo(int scale) const {
        const int top = topBit();
        if (top < 0) return 0.0;
        const int unitScale = scale - kFractionBits;  // value = n * 2^unitScale
        const int exponent = top + unitScale;         // value in [2^exponent, 2^(exponent + 1))
        const int ulpExponent = exponent - 52 < -1074 ? -1074 : exponent - 52;
        const int p = ulpExponent - unitScale;  // the bit of n worth one ulp
        if (p <= 0) return timesPowerOfTwo(static_cast<double>(bitsFrom(0) << -p), ulpExponent);
        if (p > top + 1) return 0.0;  // below half the smallest subnormal
        u64 mantissa = bitsFrom(p);
        if (bit(p - 1) && (anyBitBelow(p - 1) || (mantissa & 1))) ++mantissa;
        return timesPowerOfTwo(static_cast<double>(mantissa), ulpExponent);
    }
};

}  // namespace lisselmark::rounded_math

#endif
