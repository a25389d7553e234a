// The correctly rounded exp, sin and cos against MPFR's, value by value: the
// argument blocks, the grid's weight tables, the hard cases, and the slow
// path alone at both of its precisions. Also checks the fingerprints that
// builds without MPFR compare with, and reports how many grid entries differ
// from what the C library's functions give.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "rounded_math_cases.h"
#include "rounded_math_fingerprints.h"
#include "weights/rounded_math_slow.h"

namespace lisselmark::test {
namespace {

// MPFR at 53 bits with binary64's exponent range, subnormals included.
class Mpfr {
public:
    Mpfr() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_init2(v_, 53);
    }
    ~Mpfr() {
        mpfr_clear(v_);
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    double operator()(Function f, double x) {
        mpfr_set_d(v_, x, MPFR_RNDN);
        const int t = f == Function::Exp   ? mpfr_exp(v_, v_, MPFR_RNDN)
                      : f == Function::Sin ? mpfr_sin(v_, v_, MPFR_RNDN)
                                           : mpfr_cos(v_, v_, MPFR_RNDN);
        mpfr_subnormalize(v_, t, MPFR_RNDN);
        return mpfr_get_d(v_, MPFR_RNDN);
    }

private:
    mpfr_exp_t emin_, emax_;
    mpfr_t v_;
};

// How many bits after the rounding bit repeat its complement: the distance
// of f(x) from the nearest midpoint between doubles, in bits of an ulp.
int hardness(Function f, double x) {
    mpfr_t v, truncated, ulp;
    mpfr_inits2(400, v, truncated, ulp, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(v, x, MPFR_RNDN);
    if (f == Function::Exp) mpfr_exp(v, v, MPFR_RNDN);
    if (f == Function::Sin) mpfr_sin(v, v, MPFR_RNDN);
    if (f == Function::Cos) mpfr_cos(v, v, MPFR_RNDN);
    mpfr_abs(v, v, MPFR_RNDN);
    mpfr_set_prec(truncated, 53);
    mpfr_set(truncated, v, MPFR_RNDZ);
    mpfr_set_ui_2exp(ulp, 1, mpfr_get_exp(truncated) - 53, MPFR_RNDN);
    mpfr_sub(v, v, truncated, MPFR_RNDN);  // exact: the bits below the 53rd
    mpfr_div(v, v, ulp, MPFR_RNDN);        // a fraction of an ulp
    mpfr_sub_d(v, v, 0.5, MPFR_RNDN);
    mpfr_abs(v, v, MPFR_RNDN);
    const double distance = mpfr_get_d(v, MPFR_RNDN);
    mpfr_clears(v, truncated, ulp, static_cast<mpfr_ptr>(nullptr));
    return distance == 0 ? 1000 : static_cast<int>(std::floor(-std::log2(distance))) - 1;
}

std::string show(Function f, double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(%a)", functionName(f), x);
    return text;
}

TEST(RoundedMathAgainstMpfr, HardCasesAreHardAndTheirValuesRight) {
    Mpfr mpfr;
    for (const HardCase& c : kHardCases) {
        EXPECT_EQ(bitsOf(c.expected), bitsOf(mpfr(c.f, c.x))) << show(c.f, c.x);
        if (c.run > 0) {
            EXPECT_GE(hardness(c.f, c.x), c.run) << show(c.f, c.x);
        }
    }
}

class RandomArgumentsAgainstMpfr : public ::testing::TestWithParam<BlockParam> {};

TEST_P(RandomArgumentsAgainstMpfr, NoDifference) {
    const BlockParam p = GetParam();
    Mpfr mpfr;
    Fingerprint fingerprint;
    int differences = 0;
    for (double x : argumentBlock(p.f, p.block)) {
        const double expected = mpfr(p.f, x);
        fingerprint.add(expected);
        if (bitsOf(rounded(p.f, x)) != bitsOf(expected) && ++differences <= 5) {
            ADD_FAILURE() << show(p.f, x) << " = " << std::hexfloat << rounded(p.f, x) << ", MPFR " << expected;
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(fingerprint.value(), kBlockFingerprints[static_cast<int>(p.f)][p.block])
        << "MPFR's fingerprint: " << std::hex << fingerprint.value();
}

INSTANTIATE_TEST_SUITE_P(Blocks, RandomArgumentsAgainstMpfr, ::testing::ValuesIn(allBlocks()), blockName);

// The kernels that call exp, sin or cos, with the function given: the same
// argument expressions as the kernels'.
template <class F>
double kernelWith(int kernel, double x, double g, F f) {
    constexpr double pi = 3.141592653589793;
    if (kernel == 0) return x > g ? 0.0 : f(Function::Sin, (x * pi) / g) * g / pi;
    if (kernel == 2) return f(Function::Exp, (-x * x) / (g * (g + g)));
    return x > g ? 0.0 : f(Function::Cos, (x * pi) / (g + g));
}

double cLibrary(Function f, double x) {
    volatile double v = x;  // evaluated at run time by the C library
    return f == Function::Exp ? std::exp(v) : f == Function::Sin ? std::sin(v) : std::cos(v);
}

struct Counts {
    long entries = 0;      // entries whose value calls the function
    long differences = 0;  // against MPFR
    long cLibraryDifferences = 0;
};

void compare(const GridTable& t, int kernel, Mpfr& mpfr, Fingerprint& fingerprint, Counts& counts,
             const std::string& where) {
    for (std::size_t i = 0; i < t.entries.size(); ++i) {
        fingerprint.add(t.entries[i]);
        const double expected = kernelWith(kernel, t.x[i], t.g, [&](Function f, double a) { return mpfr(f, a); });
        if (kernel != 2 && t.x[i] > t.g) continue;
        ++counts.entries;
        if (bitsOf(t.entries[i]) != bitsOf(expected) && ++counts.differences <= 5) {
            ADD_FAILURE() << where << " entry at " << t.x[i] << ": " << std::hexfloat << t.entries[i] << ", MPFR "
                          << expected;
        }
        if (bitsOf(kernelWith(kernel, t.x[i], t.g, cLibrary)) != bitsOf(expected)) ++counts.cLibraryDifferences;
    }
}

class GridTablesAgainstMpfr : public ::testing::TestWithParam<int> {};

TEST_P(GridTablesAgainstMpfr, NoDifference) {
    const int kernel = GetParam();
    const int index = gridKernelIndex(kernel);
    Mpfr mpfr;
    Counts diff;
    for (int d = 0; d < 4; ++d) {
        Fingerprint fingerprint;
        for (bool d2 : {false, true})
            for (double idev : kGridIdevs) {
                const std::string where = std::to_string(kGridDepths[d]) + " bits, d2 " + (d2 ? "on" : "off") +
                                          ", idev " + std::to_string(idev);
                compare(gridDiffTable(kernel, kGridDepths[d], d2, idev), kernel, mpfr, fingerprint, diff, where);
            }
        EXPECT_EQ(fingerprint.value(), kDiffTableFingerprints[index][d])
            << kGridDepths[d] << " bits, MPFR's fingerprint: " << std::hex << fingerprint.value();
    }
    Counts spatial;
    Fingerprint fingerprint;
    for (double sdev : kGridSdevs)
        compare(gridSpatialTable(kernel, sdev), kernel, mpfr, fingerprint, spatial, "sdev " + std::to_string(sdev));
    EXPECT_EQ(fingerprint.value(), kSpatialTableFingerprints[index])
        << "spatial, MPFR's fingerprint: " << std::hex << fingerprint.value();
    EXPECT_EQ(diff.differences + spatial.differences, 0);
    std::printf("kernel %d: intensity tables %ld entries, %ld differ from the C library's; spatial tables %ld, %ld\n",
                kernel, diff.entries, diff.cLibraryDifferences, spatial.entries, spatial.cLibraryDifferences);
    RecordProperty("intensity_entries", std::to_string(diff.entries));
    RecordProperty("intensity_entries_unlike_c_library", std::to_string(diff.cLibraryDifferences));
}

INSTANTIATE_TEST_SUITE_P(Kernels, GridTablesAgainstMpfr, ::testing::ValuesIn(kGridKernels),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "kernel" + std::to_string(info.param);
                         });

// The slow path on its own, where the fast path seldom sends it: decided at
// 4 limbs already, and right at both precisions.
TEST(RoundedMathAgainstMpfr, SlowPathAtBothPrecisions) {
    using namespace rounded_math;
    Mpfr mpfr;
    for (Function f : {Function::Exp, Function::Sin, Function::Cos}) {
        std::vector<double> args = argumentBlock(f, 0);
        args.resize(30000);
        for (const HardCase& c : kHardCases)
            if (c.f == f) args.push_back(c.x);
        int tried = 0;
        for (double x : args) {
            const bool inRange = f == Function::Exp ? x > -745.2 && x < -0x1p-54 : x >= 0x1p-27 && x <= 3.15;
            if (!inRange) continue;
            ++tried;
            const double expected = mpfr(f, x);
            const SlowResult narrow = f == Function::Exp   ? slowExpAt<4>(x)
                                      : f == Function::Sin ? slowSinAt<4>(x)
                                                           : slowCosAt<4>(x);
            const SlowResult wide = f == Function::Exp   ? slowExpAt<8>(x)
                                    : f == Function::Sin ? slowSinAt<8>(x)
                                                         : slowCosAt<8>(x);
            ASSERT_TRUE(narrow.decided && wide.decided) << show(f, x);
            ASSERT_EQ(bitsOf(narrow.nearest), bitsOf(expected)) << show(f, x) << " at 4 limbs";
            ASSERT_EQ(bitsOf(wide.nearest), bitsOf(expected)) << show(f, x) << " at 8 limbs";
        }
        EXPECT_GT(tried, 20000) << functionName(f);
    }
}

}  // namespace
}  // namespace lisselmark::test
