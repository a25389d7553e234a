// The float normal-equation sums of four windows, which fill the vectors of AVX2 and NEON.

#include "estimators/fit/float_normal_equation_lanes.h"

namespace lisselmark::LISSELMARK_LEVEL {

template void sumFloatNormalEquationLanes<kSumGroup, IndexForm::Plain>(const FloatLaneSumGroup&, NormalEquations*);
template void sumFloatNormalEquationLanes<kSumGroup, IndexForm::Doubled>(const FloatLaneSumGroup&, NormalEquations*);
template void sumFloatNormalEquationLanes<kSumGroup, IndexForm::Mirrored>(const FloatLaneSumGroup&, NormalEquations*);

}  // namespace lisselmark::LISSELMARK_LEVEL
