#pragma once

#include <juce_dsp/juce_dsp.h>

namespace scorvane
{
// The filters of the chain that run at the host rate, around the band modules: low and high cut,
// focus shelf before them; tone shelves and DC blocker after them. Each group runs both channels
// and its filters in the lanes of one vector loop, every later filter one frame behind the one
// feeding it, so the filters' recursions overlap instead of waiting on one another. Every lane
// does the framework's arithmetic for its filter, operation for operation (the topology-
// preserving state-variable filter and the transposed direct form II biquad, with their
// snapping of tiny states to zero after each block), so the output is the framework's to the
// last bit.

// A second-order section's coefficients as the framework stores them: b0, b1, b2, a1, a2,
// divided by a0.
using BiquadCoefficients = juce::dsp::IIR::Coefficients<float>;

// The framework's state-variable filter tuning for a cutoff, with its default resonance.
struct SvfTuning
{
    float g = 0.0f;
    float R2 = 0.0f;
    float h = 0.0f;

    static SvfTuning forCutoff (float cutoffHz, double sampleRate) noexcept;
};

// Low cut (high-pass), high cut (low-pass), then the focus shelf.
class InputFilters
{
public:
    void setCuts (SvfTuning lowCut, SvfTuning highCut) noexcept;
    void reset() noexcept;

    // Filters one or two channels in place; the focus shelf's coefficients come from the set the
    // engine keeps.
    void process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& focus) noexcept;

    static constexpr int maxChannels = 2;

    // Per channel: the cuts' integrator states and the shelf's two delay states.
    float lowCutS1[maxChannels] {}, lowCutS2[maxChannels] {};
    float highCutS1[maxChannels] {}, highCutS2[maxChannels] {};
    float focusV1[maxChannels] {}, focusV2[maxChannels] {};

private:
    SvfTuning lowCutTuning, highCutTuning;
};

// Tone low shelf, tone high shelf, then the DC blocker (on the first two channels).
class OutputFilters
{
public:
    void reset() noexcept;

    void process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& toneLow,
                  const BiquadCoefficients& toneHigh) noexcept;

    static constexpr int maxChannels = 2;

    float lowV1[maxChannels] {}, lowV2[maxChannels] {};
    float highV1[maxChannels] {}, highV2[maxChannels] {};

    // The DC blocker: out = R * previous out + (in - previous in), a pole at 10 Hz.
    float dcBlockerCoefficient = 0.9995f;
    float dcPreviousInput[maxChannels] {};
    float dcPreviousOutput[maxChannels] {};
};
} // namespace scorvane
