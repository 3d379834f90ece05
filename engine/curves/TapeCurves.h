#pragma once

// The two curves of the Tape module.
namespace scorvane::algorithms::tape
{
// "Magnetic Tape": the Langevin function of 3x, L(u) = coth(u) - 1/u, in single precision.
float magnetic (float x);

// "Studio Tape": the inverse hyperbolic sine; the band module colours the band with its
// tape EQ before this curve, the curve itself is only the asinh.
float studio (float x);
} // namespace scorvane::algorithms::tape
