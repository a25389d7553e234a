#ifndef LISSELMARK_ESTIMATORS_OUTPUT_LIMITS_H
#define LISSELMARK_ESTIMATORS_OUTPUT_LIMITS_H

namespace lisselmark {

// The weight sum below which (or NaN) an output keeps its source sample.
inline constexpr double kWeightSumFloor = 1e-14;

// A rounded quotient strictly between these bounds truncates to an int32;
// outside them (or NaN) the conversion would be undefined.
inline constexpr double kRoundedInt32Low = -2147483649.0;
inline constexpr double kRoundedInt32High = 2147483648.0;

}  // namespace lisselmark

#endif
