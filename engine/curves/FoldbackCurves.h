#pragma once

// The three wavefolders of the Foldback module, all in single precision.
namespace scorvane::algorithms::foldback
{
// "Triangle": a triangle folder of period 4 that is the identity on [-1, 1].
float triangle (float x);

// "Sine": sin(1.5x), without a clamp, so inputs beyond +-pi/3 fold back.
float sine (float x);

// "West Coast": a five-cell folder; grows without bound for large inputs.
float westCoast (float x);
} // namespace scorvane::algorithms::foldback
