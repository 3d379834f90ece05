#pragma once

// The three curves of the Soft Clip module, all in single precision.
namespace scorvane::algorithms::softclip
{
// "Cubic": 1.5x - 0.5x^3 inside [-1, 1], clamped to +-1 outside.
float cubic (float x);

// "Sine": a quarter sine wave, sin(x * pi/2) inside [-1, 1], clamped to +-1 outside.
float sine (float x);

// "Tanh": the hyperbolic tangent.
float tanhSC (float x);
} // namespace scorvane::algorithms::softclip
