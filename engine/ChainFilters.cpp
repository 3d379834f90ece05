#include "engine/ChainFilters.h"

#include "engine/Float4.h"

#include <cmath>

namespace scorvane
{
namespace
{
    using simd::Float4;
    using simd::Int4;

    const Int4 firstPair { -1, -1, 0, 0 };
    const Int4 secondPair { 0, 0, -1, -1 };

    // The framework's state-variable filter step, each lane with its own coefficients; yH is the
    // high-pass output, yL the low-pass output.
    struct SvfLanes
    {
        Float4 g, gPlusR2, h;
        Float4 s1, s2;

        template <bool masked>
        [[gnu::always_inline]] inline void step (Float4 input, Float4& yH, Float4& yL, Int4 active) noexcept
        {
            yH = h * (input - s1 * gPlusR2 - s2);
            const Float4 yB = yH * g + s1;
            const Float4 newS1 = yH * g + yB;
            yL = yB * g + s2;
            const Float4 newS2 = yB * g + yL;

            if constexpr (masked)
            {
                s1 = simd::select (active, newS1, s1);
                s2 = simd::select (active, newS2, s2);
            }
            else
            {
                s1 = newS1;
                s2 = newS2;
            }
        }
    };

    // The framework's transposed direct form II biquad step, each lane with its own coefficients.
    struct BiquadLanes
    {
        Float4 b0, b1, b2, a1, a2;
        Float4 v1, v2;

        void setPair (int first, const BiquadCoefficients& c) noexcept
        {
            const auto* raw = c.getRawCoefficients();
            for (int lane = first; lane < first + 2; ++lane)
            {
                b0[lane] = raw[0];
                b1[lane] = raw[1];
                b2[lane] = raw[2];
                a1[lane] = raw[3];
                a2[lane] = raw[4];
            }
        }

        template <bool masked>
        [[gnu::always_inline]] inline Float4 step (Float4 input, Int4 active) noexcept
        {
            const Float4 output = (input * b0) + v1;
            const Float4 newV1 = (input * b1) - (output * a1) + v2;
            const Float4 newV2 = (input * b2) - (output * a2);

            if constexpr (masked)
            {
                v1 = simd::select (active, newV1, v1);
                v2 = simd::select (active, newV2, v2);
            }
            else
            {
                v1 = newV1;
                v2 = newV2;
            }

            return output;
        }
    };

    float snapped (float value) noexcept
    {
        juce::dsp::util::snapToZero (value);
        return value;
    }

    template <bool stereo>
    float inputAt (const float* channel1, int index) noexcept
    {
        if constexpr (stereo)
            return channel1[index];
        else
            return 0.0f;
    }

    //==============================================================================
    // Iteration t: the low cut takes frame t (lanes 0, 1), the high cut frame t - 1 (lanes 2, 3),
    // the focus shelf the high cut's output of frame t - 1, which is written back.
    template <bool stereo>
    void runInput (SvfLanes& svf, BiquadLanes& shelf, float* ch0, float* ch1, int numSamples) noexcept
    {
        Float4 previous {};
        Float4 yH, yL;

        const auto finishFrame = [&] (int t, Float4 out, auto masked, Int4 active)
        {
            const Float4 shelfInput { out[2], out[3], 0.0f, 0.0f };
            const Float4 y = shelf.step<decltype (masked)::value> (shelfInput, active);
            ch0[t - 1] = y[0];
            if constexpr (stereo)
                ch1[t - 1] = y[1];
        };

        svf.step<true> (Float4 { ch0[0], inputAt<stereo> (ch1, 0), 0.0f, 0.0f }, yH, yL, firstPair);
        previous = simd::select (firstPair, yH, yL);

        for (int t = 1; t < numSamples; ++t)
        {
            svf.step<false> (Float4 { ch0[t], inputAt<stereo> (ch1, t), previous[0], previous[1] }, yH, yL, Int4 {});
            const Float4 out = simd::select (firstPair, yH, yL);
            finishFrame (t, out, std::false_type {}, Int4 {});
            previous = out;
        }

        svf.step<true> (Float4 { 0.0f, 0.0f, previous[0], previous[1] }, yH, yL, secondPair);
        finishFrame (numSamples, simd::select (firstPair, yH, yL), std::true_type {}, ~Int4 {});
    }

    // Iteration t: the tone low shelf takes frame t (lanes 0, 1), the tone high shelf frame t - 1
    // (lanes 2, 3), the DC blocker the high shelf's output of frame t - 1, which is written back.
    template <bool stereo>
    void runOutput (BiquadLanes& shelves, Float4& dcIn, Float4& dcOut, Float4 pole, float* ch0, float* ch1, int numSamples) noexcept
    {
        const auto finishFrame = [&] (int t, Float4 out)
        {
            const Float4 v { out[2], out[3], 0.0f, 0.0f };
            const Float4 y = pole * dcOut + (v - dcIn);
            dcIn = v;
            dcOut = y;
            ch0[t - 1] = y[0];
            if constexpr (stereo)
                ch1[t - 1] = y[1];
        };

        Float4 previous = shelves.step<true> (Float4 { ch0[0], inputAt<stereo> (ch1, 0), 0.0f, 0.0f }, firstPair);

        for (int t = 1; t < numSamples; ++t)
        {
            const Float4 out = shelves.step<false> (Float4 { ch0[t], inputAt<stereo> (ch1, t), previous[0], previous[1] }, Int4 {});
            finishFrame (t, out);
            previous = out;
        }

        finishFrame (numSamples, shelves.step<true> (Float4 { 0.0f, 0.0f, previous[0], previous[1] }, secondPair));
    }
} // namespace

//==============================================================================
SvfTuning SvfTuning::forCutoff (float cutoffHz, double sampleRate) noexcept
{
    // The framework's default resonance and its update(), type for type.
    const auto resonance = static_cast<float> (1.0 / juce::MathConstants<double>::sqrt2);
    SvfTuning t;
    t.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
    t.R2 = static_cast<float> (1.0 / resonance);
    t.h = static_cast<float> (1.0 / (1.0 + t.R2 * t.g + t.g * t.g));
    return t;
}

void InputFilters::setCuts (SvfTuning lowCut, SvfTuning highCut) noexcept
{
    lowCutTuning = lowCut;
    highCutTuning = highCut;
}

void InputFilters::reset() noexcept
{
    for (auto* states : { lowCutS1, lowCutS2, highCutS1, highCutS2, focusV1, focusV2 })
        std::fill (states, states + maxChannels, 0.0f);
}

void InputFilters::process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& focus) noexcept
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    if (numSamples <= 0 || numChannels <= 0)
        return;

    const auto& lo = lowCutTuning;
    const auto& hi = highCutTuning;
    SvfLanes svf;
    svf.g = Float4 { lo.g, lo.g, hi.g, hi.g };
    svf.gPlusR2 = Float4 { lo.g + lo.R2, lo.g + lo.R2, hi.g + hi.R2, hi.g + hi.R2 };
    svf.h = Float4 { lo.h, lo.h, hi.h, hi.h };
    svf.s1 = Float4 { lowCutS1[0], lowCutS1[1], highCutS1[0], highCutS1[1] };
    svf.s2 = Float4 { lowCutS2[0], lowCutS2[1], highCutS2[0], highCutS2[1] };

    BiquadLanes shelf;
    shelf.setPair (0, focus);
    shelf.setPair (2, focus);
    shelf.v1 = Float4 { focusV1[0], focusV1[1], 0.0f, 0.0f };
    shelf.v2 = Float4 { focusV2[0], focusV2[1], 0.0f, 0.0f };

    const bool stereo = numChannels == 2;
    if (stereo)
        runInput<true> (svf, shelf, channels[0], channels[1], numSamples);
    else
        runInput<false> (svf, shelf, channels[0], nullptr, numSamples);

    // The framework snaps the cut filters' states of every channel, the shelf's only for the
    // channels it processed; an unprocessed channel keeps its states.
    const int processed = stereo ? 2 : 1;
    for (int c = 0; c < processed; ++c)
    {
        lowCutS1[c] = svf.s1[c];
        lowCutS2[c] = svf.s2[c];
        highCutS1[c] = svf.s1[c + 2];
        highCutS2[c] = svf.s2[c + 2];
        focusV1[c] = snapped (shelf.v1[c]);
        focusV2[c] = snapped (shelf.v2[c]);
    }

    for (auto* states : { lowCutS1, lowCutS2, highCutS1, highCutS2 })
        for (int c = 0; c < maxChannels; ++c)
            states[c] = snapped (states[c]);
}

//==============================================================================
void OutputFilters::reset() noexcept
{
    for (auto* states : { lowV1, lowV2, highV1, highV2, dcPreviousInput, dcPreviousOutput })
        std::fill (states, states + maxChannels, 0.0f);
}

void OutputFilters::process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& toneLow,
                             const BiquadCoefficients& toneHigh) noexcept
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    if (numSamples <= 0 || numChannels <= 0)
        return;

    BiquadLanes shelves;
    shelves.setPair (0, toneLow);
    shelves.setPair (2, toneHigh);
    shelves.v1 = Float4 { lowV1[0], lowV1[1], highV1[0], highV1[1] };
    shelves.v2 = Float4 { lowV2[0], lowV2[1], highV2[0], highV2[1] };

    Float4 dcIn { dcPreviousInput[0], dcPreviousInput[1], 0.0f, 0.0f };
    Float4 dcOut { dcPreviousOutput[0], dcPreviousOutput[1], 0.0f, 0.0f };
    const Float4 pole = simd::broadcast (dcBlockerCoefficient);

    const bool stereo = numChannels == 2;
    if (stereo)
        runOutput<true> (shelves, dcIn, dcOut, pole, channels[0], channels[1], numSamples);
    else
        runOutput<false> (shelves, dcIn, dcOut, pole, channels[0], nullptr, numSamples);

    // Only the processed channels' states move; the shelves snap theirs, the DC blocker does not.
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        lowV1[c] = snapped (shelves.v1[c]);
        lowV2[c] = snapped (shelves.v2[c]);
        highV1[c] = snapped (shelves.v1[c + 2]);
        highV2[c] = snapped (shelves.v2[c + 2]);
        dcPreviousInput[c] = dcIn[c];
        dcPreviousOutput[c] = dcOut[c];
    }
}
} // namespace scorvane
