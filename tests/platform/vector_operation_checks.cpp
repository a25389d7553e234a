// Every operation of this level's vector layer against the scalar expression
// it stands for, lane by lane, on edge inputs (NaN, signed zeros,
// infinities, subnormals, the largest values; wrapping and truncating
// integers; the lookups' extreme indices and the boundary of the entries
// held near a table's centre). Doubles must match bit for bit; a NaN
// matches any NaN, since the levels' default NaNs differ in sign.
//
// Everything here lives in the level's namespace or has internal linkage and
// calls no shared inline function that is not always inlined, as in the
// kernels: no copy of it built with this level's instructions can stand in
// for baseline code.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/fused_multiply_add.h"
#include "platform/vector.h"
#include "tests/platform/vector_operation_checks.h"

namespace lisselmark::LISSELMARK_LEVEL {

namespace {

constexpr double kInf = __builtin_inf();
constexpr double kNaN = __builtin_nan("");
constexpr double kMinSubnormal = 0x1p-1074;
constexpr double kMaxSubnormal = 0x0.fffffffffffffp-1022;
constexpr double kMinNormal = 0x1p-1022;
constexpr double kMax = 0x1.fffffffffffffp1023;

// Inputs of the double operations. 1 + 2^-52 times 1 - 2^-53, less 1, is
// 2^-53 - 2^-105 fused and 0 when the product is rounded first.
constexpr double kEdges[] = {0.0,           -0.0,           1.0,         -1.0,         0.5,
                             -2.5,          3.0,            1.0 / 3.0,   1.0 + 0x1p-52, 1.0 - 0x1p-53,
                             65535.49999999999, kMinSubnormal, -kMinSubnormal, kMaxSubnormal, kMinNormal,
                             -kMinNormal,   kMax,           -kMax,       1e300,        kInf,
                             -kInf,         kNaN,           -kNaN};
constexpr int kEdgeCount = sizeof kEdges / sizeof kEdges[0];

// Doubles that round to float in every way: ties to even (at 1 and among
// the float subnormals), past the largest float, below the smallest.
constexpr double kToFloat[] = {1.0 + 0x1p-24, 1.0 + 0x3p-24, 0x3p-150, 0x1p-150, 0x1p-149, 0x1.fffffffp127,
                               1e300,         -1e300,        kMinSubnormal, -0.0, kNaN, 0.1};
constexpr float kFloats[] = {0.0f, -0.0f, 1.0f, -1.5f, 0x1p-149f, 0x1.fffffep127f, __builtin_inff(),
                             -__builtin_inff(), __builtin_nanf(""), 0.1f};

// Inputs of the integer operations: the 8- and 16-bit boundaries, the
// int32 extremes (whose sums and differences wrap).
constexpr std::int32_t kInts[] = {0, 1, -1, 2, 255, 256, -256, 65535, 65536, 0x12345, 2147483647, -2147483647 - 1};
constexpr int kIntCount = sizeof kInts / sizeof kInts[0];

// Doubles inside the int32 range after truncation toward zero.
constexpr double kTruncated[] = {0.0, -0.0, 0.5, -0.5, 0.9999999999999999, -1.9999999999999998, kMinSubnormal,
                                 -kMinSubnormal, 65535.49999999999, 2147483647.9, -2147483648.9, 1e9 + 0.5};

std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    return bits;
}

bool sameDouble(double a, double b) { return (__builtin_isnan(a) && __builtin_isnan(b)) || bitsOf(a) == bitsOf(b); }

bool sameFloat(float a, float b) {
    std::uint32_t x, y;
    __builtin_memcpy(&x, &a, sizeof x);
    __builtin_memcpy(&y, &b, sizeof y);
    return (__builtin_isnan(a) && __builtin_isnan(b)) || x == y;
}

class Checks {
public:
    explicit Checks(VectorOperationReport& report) : report_(report) {}

    void lane(const char* operation, int lane, bool same, double got, double expected, double a = 0.0,
              double b = 0.0, double c = 0.0) {
        ++report_.lanesChecked;
        if (same) return;
        if (report_.failures < VectorOperationReport::kKept) {
            VectorOperationFailure& failure = report_.first[report_.failures];
            failure.operation = operation;
            failure.lane = lane;
            failure.inputs[0] = a;
            failure.inputs[1] = b;
            failure.inputs[2] = c;
            failure.got = got;
            failure.expected = expected;
        }
        ++report_.failures;
    }
    void doubles(const char* operation, Doubles got, const double* expected, const double* a,
                 const double* b = nullptr, const double* c = nullptr) {
        for (int l = 0; l < kLanes; ++l)
            lane(operation, l, sameDouble(laneOf(got, l), expected[l]), laneOf(got, l), expected[l], a[l],
                 b ? b[l] : 0.0, c ? c[l] : 0.0);
    }
    // Each lane values[l] made a double (exactly).
    template <class T>
    void widened(const char* operation, Doubles got, const T* values) {
        double exact[kLanes];
        for (int l = 0; l < kLanes; ++l) exact[l] = static_cast<double>(values[l]);
        doubles(operation, got, exact, exact);
    }
    void bits(const char* operation, Mask got, const bool* expected, const double* a, const double* b = nullptr) {
        const unsigned lanes = laneBits(got);
        for (int l = 0; l < kLanes; ++l) {
            const bool set = (lanes >> l & 1u) != 0;
            lane(operation, l, set == expected[l], set, expected[l], a[l], b ? b[l] : 0.0);
        }
        lane(operation, -1, lanes >> kLanes == 0, lanes, 0.0);  // no bits past the lanes
    }
    void ints(const char* operation, Ints got, const std::int32_t* expected, const std::int32_t* a,
              const std::int32_t* b = nullptr) {
        alignas(64) std::int32_t stored[kLanes];
        storeInts(stored, got);
        for (int l = 0; l < kLanes; ++l)
            lane(operation, l, stored[l] == expected[l], stored[l], expected[l], a ? a[l] : 0.0, b ? b[l] : 0.0);
    }

private:
    VectorOperationReport& report_;
};

// Lane l holds values[(first + l) % count].
template <class T>
void fill(T (&lanes)[kLanes], const T* values, int count, int first) {
    for (int l = 0; l < kLanes; ++l) lanes[l] = values[(first + l) % count];
}

// Ints holding `values` lane by lane (through a truncation of exact doubles,
// itself checked in checkIntegers).
Ints intsOf(const std::int32_t* values) {
    alignas(64) double exact[kLanes];
    for (int l = 0; l < kLanes; ++l) exact[l] = values[l];
    return truncateToInts(load(exact));
}

void checkDoubleArithmetic(Checks& checks) {
    alignas(64) double a[kLanes], b[kLanes], c[kLanes], expected[kLanes];
    for (int i = 0; i < kEdgeCount; ++i) {
        fill(a, kEdges, kEdgeCount, i);
        const Doubles x = load(a);
        for (int l = 0; l < kLanes; ++l) expected[l] = a[l];
        checks.doubles("load", x, expected, a);
        for (int l = 0; l < kLanes; ++l) expected[l] = -a[l];
        checks.doubles("negation", -x, expected, a);
        for (int l = 0; l < kLanes; ++l) expected[l] = __builtin_fabs(a[l]);
        checks.doubles("magnitude", magnitude(x), expected, a);
        for (int l = 0; l < kLanes; ++l) expected[l] = __builtin_sqrt(a[l]);
        checks.doubles("squareRoot", squareRoot(x), expected, a);
        for (int j = 0; j < kEdgeCount; ++j) {
            fill(b, kEdges, kEdgeCount, j);
            const Doubles y = load(b);
            for (int l = 0; l < kLanes; ++l) expected[l] = a[l] + b[l];
            checks.doubles("operator+", x + y, expected, a, b);
            for (int l = 0; l < kLanes; ++l) expected[l] = a[l] - b[l];
            checks.doubles("operator-", x - y, expected, a, b);
            for (int l = 0; l < kLanes; ++l) expected[l] = a[l] * b[l];
            checks.doubles("operator*", x * y, expected, a, b);
            for (int l = 0; l < kLanes; ++l) expected[l] = a[l] / b[l];
            checks.doubles("operator/", x / y, expected, a, b);
            for (int l = 0; l < kLanes; ++l) expected[l] = __builtin_copysign(a[l], b[l]);
            checks.doubles("signedLike", signedLike(x, y), expected, a, b);
            // minimum's inputs are never NaN nor zeros of opposite signs.
            bool minimumDefined = true;
            for (int l = 0; l < kLanes; ++l)
                minimumDefined = minimumDefined && !__builtin_isnan(a[l]) && !__builtin_isnan(b[l]) &&
                                 !(a[l] == 0.0 && b[l] == 0.0 && bitsOf(a[l]) != bitsOf(b[l]));
            if (minimumDefined) {
                for (int l = 0; l < kLanes; ++l) expected[l] = b[l] < a[l] ? b[l] : a[l];
                checks.doubles("minimum", minimum(x, y), expected, a, b);
            }
            for (int k = 0; k < kEdgeCount; ++k) {
                fill(c, kEdges, kEdgeCount, k);
                for (int l = 0; l < kLanes; ++l) expected[l] = fusedMultiplyAdd(a[l], b[l], c[l]);
                checks.doubles("mulAdd", mulAdd(x, y, load(c)), expected, a, b, c);
            }
        }
    }
}

// Only a level with two groups' lanes in a vector splits them (hence a
// deduced vector type: the call is looked up where the level has it).
template <class Vector>
void checkStoreHalves(Checks& checks, Vector) {
    if constexpr (kLanes == 8) {
        alignas(64) double a[kLanes], low[5], high[5];
        for (int i = 0; i < kEdgeCount; ++i) {
            fill(a, kEdges, kEdgeCount, i);
            low[4] = high[4] = 7.0;
            storeHalves(low, high, Vector(load(a)));
            for (int l = 0; l < 4; ++l) {
                checks.lane("storeHalves", l, sameDouble(low[l], a[l]), low[l], a[l], a[l]);
                checks.lane("storeHalves", l + 4, sameDouble(high[l], a[l + 4]), high[l], a[l + 4], a[l + 4]);
            }
            checks.lane("storeHalves", 8, low[4] == 7.0 && high[4] == 7.0, low[4], high[4]);
        }
    }
}

void checkLanes(Checks& checks) {
    alignas(64) double a[kLanes], expected[kLanes], stored[kLanes + 1];
    for (int i = 0; i < kEdgeCount; ++i) {
        fill(a, kEdges, kEdgeCount, i);
        for (int l = 0; l < kLanes; ++l) expected[l] = kEdges[i];
        checks.doubles("splat", splat(kEdges[i]), expected, expected);
        stored[kLanes] = 7.0;
        store(stored, load(a));
        for (int l = 0; l < kLanes; ++l)
            checks.lane("store", l, sameDouble(stored[l], a[l]), stored[l], a[l], a[l]);
        checks.lane("store", kLanes, stored[kLanes] == 7.0, stored[kLanes], 7.0);
        // setLane changes its lane alone.
        for (int n = 0; n < kLanes; ++n) {
            Doubles x = load(a);
            setLane(x, n, kEdges[(i + 5) % kEdgeCount]);
            for (int l = 0; l < kLanes; ++l) expected[l] = l == n ? kEdges[(i + 5) % kEdgeCount] : a[l];
            checks.doubles("setLane", x, expected, a);
        }
    }
    for (int l = 0; l < kLanes; ++l) expected[l] = 0.0;
    checks.doubles("zeros", zeros(), expected, expected);  // +0.0: its sign bit clear
    checkStoreHalves(checks, zeros());
}

void checkComparisonsAndMasks(Checks& checks) {
    alignas(64) double a[kLanes], b[kLanes], ifSet[kLanes], ifClear[kLanes], expected[kLanes];
    bool holds[kLanes];
    for (int i = 0; i < kEdgeCount; ++i) {
        fill(a, kEdges, kEdgeCount, i);
        const Doubles x = load(a);
        for (int l = 0; l < kLanes; ++l) holds[l] = a[l] != a[l];
        checks.bits("isNaN", isNaN(x), holds, a);
        for (int j = 0; j < kEdgeCount; ++j) {
            fill(b, kEdges, kEdgeCount, j);
            const Doubles y = load(b);
            for (int l = 0; l < kLanes; ++l) holds[l] = a[l] == b[l];
            checks.bits("equal", equal(x, y), holds, a, b);
            for (int l = 0; l < kLanes; ++l) holds[l] = a[l] != b[l];
            checks.bits("notEqual", notEqual(x, y), holds, a, b);
            for (int l = 0; l < kLanes; ++l) holds[l] = a[l] < b[l];
            checks.bits("less", less(x, y), holds, a, b);
            for (int l = 0; l < kLanes; ++l) holds[l] = a[l] <= b[l];
            checks.bits("lessEqual", lessEqual(x, y), holds, a, b);
            for (int l = 0; l < kLanes; ++l) holds[l] = a[l] > b[l];
            checks.bits("greater", greater(x, y), holds, a, b);
            for (int l = 0; l < kLanes; ++l) holds[l] = a[l] >= b[l];
            checks.bits("greaterEqual", greaterEqual(x, y), holds, a, b);
        }
    }
    // Masks from lane bits and back, their combinations, and selects.
    fill(ifSet, kEdges, kEdgeCount, 3);
    fill(ifClear, kEdges, kEdgeCount, 17);
    const unsigned all = (1u << kLanes) - 1;
    alignas(64) std::int32_t setInts[kLanes], clearInts[kLanes], expectedInts[kLanes];
    fill(setInts, kInts, kIntCount, 4);
    fill(clearInts, kInts, kIntCount, 9);
    for (unsigned m = 0; m <= all; ++m) {
        const Mask mask = maskOfLanes(m);
        double bitsIn[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            bitsIn[l] = m;
            holds[l] = (m >> l & 1u) != 0;
            expected[l] = holds[l] ? ifSet[l] : ifClear[l];
            expectedInts[l] = holds[l] ? setInts[l] : clearInts[l];
        }
        checks.bits("maskOfLanes", mask, holds, bitsIn);
        checks.lane("laneBits", -1, laneBits(mask) == m, laneBits(mask), m, m);
        checks.doubles("select", select(mask, load(ifSet), load(ifClear)), expected, bitsIn);
        double sums[kLanes];
        for (int l = 0; l < kLanes; ++l) sums[l] = holds[l] ? ifClear[l] + ifSet[l] : ifClear[l];
        checks.doubles("addWhere", addWhere(mask, load(ifClear), load(ifSet)), sums, bitsIn);
        checks.ints("select (ints)", select(mask, intsOf(setInts), intsOf(clearInts)), expectedInts, setInts,
                    clearInts);
        for (unsigned n = 0; n <= all; ++n) {
            const Mask other = maskOfLanes(n);
            checks.lane("both", -1, laneBits(both(mask, other)) == (m & n), laneBits(both(mask, other)), m & n, m, n);
            checks.lane("either", -1, laneBits(either(mask, other)) == (m | n), laneBits(either(mask, other)), m | n,
                        m, n);
            checks.lane("without", -1, laneBits(without(mask, other)) == (m & ~n), laneBits(without(mask, other)),
                        m & ~n, m, n);
        }
    }
}

void checkFloats(Checks& checks) {
    constexpr int kFloatCount = sizeof kFloats / sizeof kFloats[0];
    constexpr int kToFloatCount = sizeof kToFloat / sizeof kToFloat[0];
    alignas(64) float floats[kLanes], stored[kLanes + 1];
    alignas(64) double a[kLanes];
    for (int i = 0; i < kFloatCount; ++i) {
        fill(floats, kFloats, kFloatCount, i);
        checks.widened("loadFloats", loadFloats(floats), floats);
    }
    for (int i = 0; i < kToFloatCount; ++i) {
        fill(a, kToFloat, kToFloatCount, i);
        stored[kLanes] = 7.0f;
        storeFloats(stored, load(a));
        for (int l = 0; l < kLanes; ++l) {
            const float rounded = static_cast<float>(a[l]);
            checks.lane("storeFloats", l, sameFloat(stored[l], rounded), stored[l], rounded, a[l]);
        }
        checks.lane("storeFloats", kLanes, stored[kLanes] == 7.0f, stored[kLanes], 7.0);
    }
}

void checkIntegers(Checks& checks) {
    alignas(64) std::int32_t a[kLanes], b[kLanes], expected[kLanes];
    alignas(64) double exact[kLanes];
    for (int i = 0; i < kIntCount; ++i) {
        for (int l = 0; l < kLanes; ++l) expected[l] = kInts[i];
        checks.ints("splatInt", splatInt(kInts[i]), expected, expected);
        fill(a, kInts, kIntCount, i);
        const Ints x = intsOf(a);
        checks.widened("toDoubles", toDoubles(x), a);
        for (int j = 0; j < kIntCount; ++j) {
            fill(b, kInts, kIntCount, j);
            const Ints y = intsOf(b);
            const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
            for (int l = 0; l < kLanes; ++l) expected[l] = static_cast<std::int32_t>(u(a[l]) + u(b[l]));
            checks.ints("operator+ (ints)", x + y, expected, a, b);
            for (int l = 0; l < kLanes; ++l) expected[l] = static_cast<std::int32_t>(u(a[l]) - u(b[l]));
            checks.ints("operator- (ints)", x - y, expected, a, b);
            for (int l = 0; l < kLanes; ++l) expected[l] = u(b[l]) < u(a[l]) ? b[l] : a[l];
            checks.ints("minUnsigned", minUnsigned(x, y), expected, a, b);
        }
    }
    constexpr int kTruncatedCount = sizeof kTruncated / sizeof kTruncated[0];
    for (int i = 0; i < kTruncatedCount; ++i) {
        fill(exact, kTruncated, kTruncatedCount, i);
        for (int l = 0; l < kLanes; ++l) expected[l] = static_cast<std::int32_t>(exact[l]);
        alignas(64) std::int32_t stored[kLanes];
        storeInts(stored, truncateToInts(load(exact)));
        for (int l = 0; l < kLanes; ++l)
            checks.lane("truncateToInts", l, stored[l] == expected[l], stored[l], expected[l], exact[l]);
    }
}

void checkSamples(Checks& checks) {
    // Loads widen without sign; stores keep the low 8 or 16 bits and write
    // kLanes samples, no more.
    constexpr std::uint8_t kBytes[] = {0, 1, 127, 128, 200, 254, 255, 3, 0, 255, 128, 127, 9, 250, 1, 0};
    constexpr std::uint16_t kWords[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 255, 256, 0xFFFE,
                                        0, 0xFFFF, 0x8001, 12345, 1, 0, 0x7FFE, 40000};
    alignas(64) std::int32_t expected[kLanes], a[kLanes];
    for (int first = 0; first + kLanes <= 16; ++first) {
        for (int l = 0; l < kLanes; ++l) expected[l] = kBytes[first + l];
        checks.ints("loadSamples (8-bit)", loadSamples(kBytes + first), expected, expected);
        for (int l = 0; l < kLanes; ++l) expected[l] = kWords[first + l];
        checks.ints("loadSamples (16-bit)", loadSamples(kWords + first), expected, expected);
    }
    for (int i = 0; i < kIntCount; ++i) {
        fill(a, kInts, kIntCount, i);
        const Ints x = intsOf(a);
        std::uint8_t bytes[kLanes + 8];
        std::uint16_t words[kLanes + 8];
        for (int l = 0; l < kLanes + 8; ++l) {
            bytes[l] = 0x5A;
            words[l] = 0x5A5A;
        }
        storeSamples(bytes, x);
        storeSamples(words, x);
        for (int l = 0; l < kLanes + 8; ++l) {
            const int byte = l < kLanes ? static_cast<std::uint8_t>(a[l]) : 0x5A;
            const int word = l < kLanes ? static_cast<std::uint16_t>(a[l]) : 0x5A5A;
            const double input = l < kLanes ? a[l] : 0.0;
            checks.lane("storeSamples (8-bit)", l, bytes[l] == byte, bytes[l], byte, input);
            checks.lane("storeSamples (16-bit)", l, words[l] == word, words[l], word, input);
        }
    }
}

// A table of 2 * kHalf + 1 entries about its centre, as large as the
// intensity tables of the d2 forms, each entry distinct and symmetric pairs
// equal where asked.
constexpr int kHalf = 2 * 65535;

void checkLookups(Checks& checks) {
    double* const table = new double[2 * kHalf + 1];
    double* const centre = table + kHalf;
    for (int n = -kHalf; n <= kHalf; ++n) centre[n] = n * 0.5 + 0.25;
    constexpr std::int32_t kIndices[] = {-kHalf, -kHalf + 1, -65535, -32, -31, -1, 0, 1, 31, 32, 65535, kHalf - 1, kHalf};
    constexpr int kIndexCount = sizeof kIndices / sizeof kIndices[0];
    alignas(64) std::int32_t index[kLanes];
    alignas(64) double expected[kLanes], input[kLanes];
    for (int i = 0; i < kIndexCount; ++i) {
        fill(index, kIndices, kIndexCount, i);
        for (int l = 0; l < kLanes; ++l) {
            expected[l] = centre[index[l]];
            input[l] = index[l];
        }
        checks.doubles("lookup", lookup(centre, intsOf(index)), expected, input);
        checks.doubles("lookupStored", lookupStored(centre, index), expected, input);
        // Each lane its own table, the centre moved down by c (as the
        // kernels read entry c - n at n of a table based at centre - c), the
        // index unsigned: from the moved table's first entry or up to the
        // last entry of all.
        const double* tables[kLanes];
        unsigned each[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const int c = (index[l] < 0 ? -index[l] : index[l]) / 2;
            tables[l] = centre - c;
            each[l] = (i + l) % 2 == 0 ? 0u : static_cast<unsigned>(kHalf + c);
            expected[l] = tables[l][each[l]];
            input[l] = each[l];
        }
        checks.doubles("lookupEach", lookupEach(tables, each), expected, input);
    }
    // The largest unsigned index of lookupEach: the last entry from the first.
    {
        const double* tables[kLanes];
        unsigned each[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            tables[l] = table;
            each[l] = 2u * kHalf - static_cast<unsigned>(l);
            expected[l] = table[each[l]];
            input[l] = each[l];
        }
        checks.doubles("lookupEach", lookupEach(tables, each), expected, input);
    }
    // Near the centre of a symmetric table: |a - b| below the table's
    // entries is read from registers, from there on the lane is outside.
    for (int n = 1; n <= kHalf; ++n) centre[-n] = centre[n];
    // Lanes inside the table hold its entry; the mask marks the others.
    const auto checkLookup = [&](const char* name, Doubles got, Mask outside, const bool* outsideExpected,
                                 const double* distance) {
        checks.bits(name, outside, outsideExpected, distance);
        for (int l = 0; l < kLanes; ++l)
            if (!outsideExpected[l])
                checks.lane(name, l, sameDouble(laneOf(got, l), expected[l]), laneOf(got, l), expected[l],
                            distance[l]);
    };
    const auto checkNear = [&](const auto& near, int entries, const char* name) {
        constexpr std::int32_t kBases[] = {0, 40, 65535, 131070};
        for (std::int32_t base : kBases)
            for (int first = -entries - 8; first <= entries + 8; ++first) {
                alignas(64) std::int32_t a[kLanes], b[kLanes];
                bool outsideExpected[kLanes];
                double distance[kLanes];
                for (int l = 0; l < kLanes; ++l) {
                    const int difference = first + l * (first < 0 ? -1 : 1);
                    b[l] = base;
                    a[l] = base + difference;
                    const int d = difference < 0 ? -difference : difference;
                    distance[l] = d;
                    outsideExpected[l] = d >= entries;
                    expected[l] = centre[d];
                }
                Mask outside;
                const Doubles got = lookupNear(near, intsOf(a), intsOf(b), outside);
                checkLookup(name, got, outside, outsideExpected, distance);
            }
    };
    checkNear(loadNearTable(centre), kNearEntries, "lookupNear");
    checkNear(loadWideNearTable(centre), kWideNearEntries, "lookupNear (wide)");
    // The same from 8-bit samples' keys, over the whole sample range.
    const auto checkNearKeys = [&](const auto& near, int entries, const char* name) {
        for (int base : {0, 100, 255})
            for (int first = -entries - 8; first <= entries + 8; ++first) {
                std::uint8_t a[kLanes], b[kLanes];
                bool outsideExpected[kLanes];
                double distance[kLanes];
                for (int l = 0; l < kLanes; ++l) {
                    const int other = std::clamp(base + first + l * (first < 0 ? -1 : 1), 0, 255);
                    a[l] = static_cast<std::uint8_t>(base);
                    b[l] = static_cast<std::uint8_t>(other);
                    const int d = other > base ? other - base : base - other;
                    distance[l] = d;
                    outsideExpected[l] = d >= entries;
                    expected[l] = centre[d];
                }
                Mask outside;
                const Doubles got = lookupNear(near, loadNearKeys(a), loadNearKeys(b), outside);
                checkLookup(name, got, outside, outsideExpected, distance);
            }
    };
    checkNearKeys(loadNearTable(centre), kNearEntries, "lookupNear (keys)");
    checkNearKeys(loadWideNearTable(centre), kWideNearEntries, "lookupNear (wide, keys)");
    delete[] table;
}

// The scan for distances beyond the near (wide) entries: a bit per sample,
// set where the widest of the distances is `entries` or more (every bit on
// a level without near entries), and no bit for a sample past the count.
template <class Beyond>
void checkNearScan(Checks& checks, int entries, Beyond&& beyond, const char* name) {
    constexpr int kSamples = kNearScanSamples;
    std::uint8_t a[kSamples], b[kSamples], c[kSamples];
    for (int n = 0; n < kSamples; ++n) {
        a[n] = static_cast<std::uint8_t>(n % 3 == 0 ? 255 - n : n);
        // Distances from a: b about the limit either way, c below it.
        const int step = entries - 2 + n % 4;
        b[n] = static_cast<std::uint8_t>(n % 2 == 0 ? std::min(255, a[n] + step) : std::max(0, a[n] - step));
        c[n] = static_cast<std::uint8_t>(std::max(0, a[n] - n % (entries > 0 ? entries : 1)));
    }
    for (int count : {1, 7, kSamples - 1, kSamples}) {
        const NearScan first = loadNearScan(a, count);
        const std::uint64_t got =
            beyond(widerDistance(widerDistance(noDistance(), first, loadNearScan(c, count)), loadNearScan(b, count),
                                 first));
        for (int n = 0; n < kSamples; ++n) {
            const int distance = std::max(std::abs(a[n] - b[n]), std::abs(a[n] - c[n]));
            const bool expectedBit = entries == 0 || (n < count && distance >= entries);
            const bool bit = (got >> n & 1u) != 0;
            checks.lane(name, n, bit == expectedBit, bit, expectedBit, distance, count);
        }
    }
}

void run(VectorOperationReport& report) {
    Checks checks(report);
    checkDoubleArithmetic(checks);
    checkLanes(checks);
    checkComparisonsAndMasks(checks);
    checkFloats(checks);
    checkIntegers(checks);
    checkSamples(checks);
    checkLookups(checks);
    checkNearScan(checks, kNearEntries, [](NearScan widest) { return beyondNear(widest); }, "beyondNear");
    checkNearScan(checks, kWideNearEntries, [](NearScan widest) { return beyondWideNear(widest); }, "beyondWideNear");
}

}  // namespace

// Constant data: no code of this level's runs to make it.
const VectorOperationChecks vectorOperationChecks = {kLanes, kNearEntries, &run};

}  // namespace lisselmark::LISSELMARK_LEVEL
