#pragma once

#include "engine/Float4.h"

namespace scorvane
{
// The framework's state-variable filter tuning for a cutoff, with its default resonance
// (1 / sqrt 2): g = tan (pi fc / fs), R2 = 1 / resonance, h = 1 / (1 + R2 g + g g).
struct SvfTuning
{
    float g = 0.0f;
    float R2 = 0.0f;
    float h = 0.0f;

    static SvfTuning forCutoff (float cutoffHz, double sampleRate) noexcept;
};

namespace lanes
{
// The three outputs of a state-variable filter step: high-pass, band-pass and low-pass.
struct SvfOutputs
{
    simd::Float4 yH, yB, yL;
};

// One step of the framework's topology-preserving state-variable filter, operation for
// operation, each lane with its own tuning (gPlusR2 = g + R2) and integrator states s1, s2.
// With masked set, only the lanes in active take their new states; the others keep theirs (a
// pipeline filling or draining).
template <bool masked>
[[gnu::always_inline]] inline SvfOutputs svfStep (simd::Float4 input, simd::Float4 g, simd::Float4 gPlusR2, simd::Float4 h,
                                                  simd::Float4& s1, simd::Float4& s2, simd::Int4 active) noexcept
{
    SvfOutputs y;
    y.yH = h * (input - s1 * gPlusR2 - s2);
    y.yB = y.yH * g + s1;
    const simd::Float4 newS1 = y.yH * g + y.yB;
    y.yL = y.yB * g + s2;
    const simd::Float4 newS2 = y.yB * g + y.yL;
    simd::advanceState<masked> (s1, newS1, active);
    simd::advanceState<masked> (s2, newS2, active);
    return y;
}
} // namespace lanes
} // namespace scorvane
