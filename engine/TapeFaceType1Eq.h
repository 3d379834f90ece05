#pragma once

#include <array>

namespace scorvane
{
// The fixed equaliser behind the "Studio Tape" type: a 20 Hz high-pass, a low bump, small
// presence and mid corrections and a roll-off near 16 kHz, as seven state-variable sections.
// The sections were voiced at 48 kHz; prepare re-warps each one for the actual rate. Double
// precision throughout, because the 20 Hz and 27 Hz sections sit very close to DC.
class TapeFaceType1Eq
{
public:
    // One trapezoidal state-variable section mixing input, band-pass and low-pass.
    struct SvfSection
    {
        double a1 = 0.0;
        double a2 = 0.0;
        double a3 = 0.0;
        double m0 = 0.0;
        double m1 = 0.0;
        double m2 = 0.0;
        double state1 = 0.0;
        double state2 = 0.0;
    };

    static constexpr int numSections = 7;

    // Computes every section for the rate (a rate that is not positive is taken as 48 kHz)
    // and clears all states.
    void prepare (double sampleRate) noexcept;

    void clearStates() noexcept;

    double processSample (double input) noexcept;

    // The same as processSample on every sample, widening on the way in and rounding back to
    // single precision on the way out.
    void processSamples (const float* input, float* output, int numSamples) noexcept;

    // processSamples for two channels' EQs at once, with exactly the same results. The seven
    // sections run staggered by one sample each, so that they work in parallel instead of
    // waiting for one another, and the two channels share vector lanes.
    static void processStereo (TapeFaceType1Eq& left, TapeFaceType1Eq& right, const float* input0, const float* input1,
                               float* output0, float* output1, int numSamples) noexcept;

    std::array<SvfSection, numSections> sections {};
};
} // namespace scorvane
