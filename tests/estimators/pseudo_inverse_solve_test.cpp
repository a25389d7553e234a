#include "estimators/fit/pseudo_inverse_solve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lisselmark::test {
namespace {

// With U = V = I, b[j] = r[j] / d[j] for the kept singular values and 0 for
// the dropped ones; the floor is absolute and a NaN value is kept (and so
// spoils every coefficient).
TEST(SolveByPseudoInverse, DropsSingularValuesAtOrBelowTheFloorAndKeepsNaN) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double floor = std::ldexp(1.0, -23);
    const double above = std::nextafter(floor, 1.0);
    struct Case {
        double d[3];
        double b[3];
    };
    const std::vector<Case> cases = {
        {{floor, above, 4.0}, {0.0, 1.0 / above, 0.25}},
        {{-floor, -above, -4.0}, {0.0, -1.0 / above, -0.25}},
        {{0.0, -0.0, 1e-30}, {0.0, 0.0, 0.0}},
        {{1.0, kNaN, 2.0}, {kNaN, kNaN, kNaN}},
    };
    const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double r[3] = {1.0, 1.0, 1.0};
    for (const Case& c : cases) {
        double b[3];
        solveByPseudoInverse(identity, c.d, identity, r, b);
        for (int j = 0; j < 3; ++j) {
            if (std::isnan(c.b[j])) {
                EXPECT_TRUE(std::isnan(b[j])) << "d = " << c.d[0] << ", " << c.d[1] << ", " << c.d[2];
            } else {
                EXPECT_EQ(b[j], c.b[j]) << "d = " << c.d[0] << ", " << c.d[1] << ", " << c.d[2];
            }
        }
    }
}

}  // namespace
}  // namespace lisselmark::test
