// The float normal-equation sums of eight windows, which fill the vectors of AVX-512 (in two vectors of four they
// need more registers than AVX2 has: measured slower than two calls for four).

#include "estimators/fit/float_normal_equation_lanes.h"

namespace lisselmark::LISSELMARK_LEVEL {

template void sumFloatNormalEquationLanes<kFloatSumGroupWide, IndexForm::Plain>(const FloatLaneSumGroup&, NormalEquations*);
template void sumFloatNormalEquationLanes<kFloatSumGroupWide, IndexForm::Doubled>(const FloatLaneSumGroup&, NormalEquations*);
template void sumFloatNormalEquationLanes<kFloatSumGroupWide, IndexForm::Mirrored>(const FloatLaneSumGroup&, NormalEquations*);

}  // namespace lisselmark::LISSELMARK_LEVEL
