#pragma once

#include "engine/Float4.h"
#include "engine/StateVariableFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <type_traits>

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
//
// A group can also hand its frames straight to the oversampler (or take them from it) instead
// of the block, so that one loop runs both and their recursions overlap as well.

// A second-order section's coefficients as the framework stores them: b0, b1, b2, a1, a2,
// divided by a0.
using BiquadCoefficients = juce::dsp::IIR::Coefficients<float>;

namespace lanes
{
    const simd::Int4 firstPair { -1, -1, 0, 0 };
    const simd::Int4 secondPair { 0, 0, -1, -1 };

    // The framework's state-variable filter step, each lane with its own coefficients; yH is the
    // high-pass output, yL the low-pass output.
    struct Svf
    {
        simd::Float4 g, gPlusR2, h;
        simd::Float4 s1, s2;

        template <bool masked>
        [[gnu::always_inline]] inline void step (simd::Float4 input, simd::Float4& yH, simd::Float4& yL, simd::Int4 active) noexcept
        {
            const auto y = svfStep<masked> (input, g, gPlusR2, h, s1, s2, active);
            yH = y.yH;
            yL = y.yL;
        }
    };

    // The framework's transposed direct form II biquad step, each lane with its own coefficients.
    struct Biquad
    {
        simd::Float4 b0, b1, b2, a1, a2;
        simd::Float4 v1, v2;

        void setPair (int first, const BiquadCoefficients& c) noexcept;

        template <bool masked>
        [[gnu::always_inline]] inline simd::Float4 step (simd::Float4 input, simd::Int4 active) noexcept
        {
            const simd::Float4 output = (input * b0) + v1;
            const simd::Float4 newV1 = (input * b1) - (output * a1) + v2;
            const simd::Float4 newV2 = (input * b2) - (output * a2);
            simd::advanceState<masked> (v1, newV1, active);
            simd::advanceState<masked> (v2, newV2, active);
            return output;
        }
    };
} // namespace lanes

// Low cut (high-pass), high cut (low-pass), then the focus shelf.
class InputFilters
{
public:
    void setCuts (SvfTuning lowCut, SvfTuning highCut) noexcept;
    void reset() noexcept;

    // Filters one or two channels in place; the focus shelf's coefficients come from the set the
    // engine keeps.
    void process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& focus) noexcept;

    // The same, but every filtered frame n goes to consume (n, frame) in order, channel c in lane
    // c, and the channels stay as they are.
    template <typename Consumer>
    void process (const float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& focus,
                  Consumer&& consume) noexcept;

    static constexpr int maxChannels = 2;

    // Per channel: the cuts' integrator states and the shelf's two delay states.
    float lowCutS1[maxChannels] {}, lowCutS2[maxChannels] {};
    float highCutS1[maxChannels] {}, highCutS2[maxChannels] {};
    float focusV1[maxChannels] {}, focusV2[maxChannels] {};

private:
    SvfTuning lowCutTuning, highCutTuning;

    void load (lanes::Svf& svf, lanes::Biquad& shelf, const BiquadCoefficients& focus) const noexcept;
    void store (const lanes::Svf& svf, const lanes::Biquad& shelf, bool stereo) noexcept;
};

// Tone low shelf, tone high shelf, then the DC blocker (on the first two channels).
class OutputFilters
{
public:
    void reset() noexcept;

    void process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& toneLow,
                  const BiquadCoefficients& toneHigh) noexcept;

    // Takes a block's frames one at a time, channel c in lane c, and writes the filtered frames
    // to the channels; finish stores the states once the block is through.
    class Stream
    {
    public:
        Stream (OutputFilters& owner, float* const* channels, int numChannels, const BiquadCoefficients& toneLow,
                const BiquadCoefficients& toneHigh) noexcept;

        [[gnu::always_inline]] inline void push (simd::Float4 frame) noexcept
        {
            const simd::Float4 input { frame[0], frame[1], previous[0], previous[1] };

            if (frames == 0)
            {
                previous = shelves.step<true> (input, lanes::firstPair);
            }
            else
            {
                const simd::Float4 out = shelves.step<false> (input, simd::Int4 {});
                blockDc (out);
                previous = out;
            }

            ++frames;
        }

        void finish() noexcept;

    private:
        OutputFilters& filters;
        float* ch0;
        float* ch1;
        bool stereo;
        int frames = 0;
        lanes::Biquad shelves;
        simd::Float4 previous {};
        simd::Float4 dcIn, dcOut, pole;

        // The high shelf's output of frame (frames - 1) through the DC blocker, then out.
        [[gnu::always_inline]] inline void blockDc (simd::Float4 shelved) noexcept
        {
            const simd::Float4 v { shelved[2], shelved[3], 0.0f, 0.0f };
            const simd::Float4 y = pole * dcOut + (v - dcIn);
            dcIn = v;
            dcOut = y;
            ch0[frames - 1] = y[0];
            if (stereo)
                ch1[frames - 1] = y[1];
        }
    };

    static constexpr int maxChannels = 2;

    float lowV1[maxChannels] {}, lowV2[maxChannels] {};
    float highV1[maxChannels] {}, highV2[maxChannels] {};

    // The DC blocker: out = R * previous out + (in - previous in), a pole at 10 Hz.
    float dcBlockerCoefficient = 0.9995f;
    float dcPreviousInput[maxChannels] {};
    float dcPreviousOutput[maxChannels] {};
};

//==============================================================================
template <typename Consumer>
void InputFilters::process (const float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& focus,
                            Consumer&& consume) noexcept
{
    using simd::Float4;
    using simd::Int4;
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    if (numSamples <= 0 || numChannels <= 0)
        return;

    lanes::Svf svf;
    lanes::Biquad shelf;
    load (svf, shelf, focus);

    const bool stereo = numChannels == 2;
    const float* ch0 = channels[0];
    const float* ch1 = stereo ? channels[1] : nullptr;
    const auto inputAt = [&] (int n) { return Float4 { ch0[n], stereo ? ch1[n] : 0.0f, 0.0f, 0.0f }; };

    // Iteration t: the low cut takes frame t (lanes 0, 1), the high cut frame t - 1 (lanes 2, 3),
    // the focus shelf the high cut's output of frame t - 1, which goes to the consumer.
    const auto finishFrame = [&] (int t, Float4 out, auto masked, Int4 active)
    {
        const Float4 shelfInput { out[2], out[3], 0.0f, 0.0f };
        consume (t - 1, shelf.step<decltype (masked)::value> (shelfInput, active));
    };

    Float4 yH, yL;
    svf.step<true> (inputAt (0), yH, yL, lanes::firstPair);
    Float4 previous = simd::select (lanes::firstPair, yH, yL);

    for (int t = 1; t < numSamples; ++t)
    {
        const Float4 x = inputAt (t);
        svf.step<false> (Float4 { x[0], x[1], previous[0], previous[1] }, yH, yL, Int4 {});
        const Float4 out = simd::select (lanes::firstPair, yH, yL);
        finishFrame (t, out, std::false_type {}, Int4 {});
        previous = out;
    }

    svf.step<true> (Float4 { 0.0f, 0.0f, previous[0], previous[1] }, yH, yL, lanes::secondPair);
    finishFrame (numSamples, simd::select (lanes::firstPair, yH, yL), std::true_type {}, ~Int4 {});

    store (svf, shelf, stereo);
}
} // namespace scorvane
