// The processor's own fused multiply-add instruction, where it has one.
#pragma once

namespace lisselmark::test {

// Whether hardwareFma runs the instruction on this machine.
bool hardwareFmaAvailable();
double hardwareFma(double a, double b, double c);

}  // namespace lisselmark::test
