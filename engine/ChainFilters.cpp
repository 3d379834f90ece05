/*
 * Moves both filter groups' states between blocks and their per-channel arrays. InputFilters packs
 * its tunings and states into lane vectors in load, runs the template process, then unpacks them
 * in store. OutputFilters builds a Stream that keeps its shelves and DC blocker in vectors while
 * frames are pushed, then writes them back in finish. Tiny states are snapped to zero only at
 * store time, once per block.
 */
#include "engine/ChainFilters.h"

namespace scorvane
{
namespace
{
    using simd::Float4;
    using simd::Int4;

    // The framework's snapToZero changes its argument in place, so this returns the changed copy
    // for use in an assignment.
    float snapped (float value) noexcept
    {
        juce::dsp::util::snapToZero (value);
        return value;
    }
} // namespace

// Copies one coefficient set into lanes first and first + 1, so first is 0 or 2; raw holds b0, b1,
// b2, a1, a2 in that order.
void lanes::Biquad::setPair (int first, const BiquadCoefficients& c) noexcept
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

//==============================================================================
void InputFilters::setCuts (SvfTuning lowCut, SvfTuning highCut) noexcept
{
    lowCutTuning = lowCut;
    highCutTuning = highCut;
}

void InputFilters::reset() noexcept
{
    // Clears both channels' states whatever channel count the later blocks use.
    for (auto* states : { lowCutS1, lowCutS2, highCutS1, highCutS2, focusV1, focusV2 })
        std::fill (states, states + maxChannels, 0.0f);
}

void InputFilters::process (float* const* channels, int numChannels, int numSamples, const BiquadCoefficients& focus) noexcept
{
    float* ch0 = channels[0];
    // With one channel ch1 is null, and lane 1's output is dropped.
    float* ch1 = numChannels == 2 ? channels[1] : nullptr;

    // The template consumes frame t - 1 only after reading frame t, so writing back into the
    // channels it reads is fine.
    process (channels, numChannels, numSamples, focus, [ch0, ch1] (int n, Float4 frame)
    {
        ch0[n] = frame[0];
        if (ch1 != nullptr)
            ch1[n] = frame[1];
    });
}

void InputFilters::load (lanes::Svf& svf, lanes::Biquad& shelf, const BiquadCoefficients& focus) const noexcept
{
    const auto& lo = lowCutTuning;
    const auto& hi = highCutTuning;
    // Lanes 0 and 1 run the low cut for each channel, lanes 2 and 3 the high cut; the sum g + R2
    // is formed once here, not every sample.
    svf.g = Float4 { lo.g, lo.g, hi.g, hi.g };
    svf.gPlusR2 = Float4 { lo.g + lo.R2, lo.g + lo.R2, hi.g + hi.R2, hi.g + hi.R2 };
    svf.h = Float4 { lo.h, lo.h, hi.h, hi.h };
    svf.s1 = Float4 { lowCutS1[0], lowCutS1[1], highCutS1[0], highCutS1[1] };
    svf.s2 = Float4 { lowCutS2[0], lowCutS2[1], highCutS2[0], highCutS2[1] };

    // Lanes 2 and 3 get coefficients too but start with zero states, and store never reads them
    // back.
    shelf.setPair (0, focus);
    shelf.setPair (2, focus);
    shelf.v1 = Float4 { focusV1[0], focusV1[1], 0.0f, 0.0f };
    shelf.v2 = Float4 { focusV2[0], focusV2[1], 0.0f, 0.0f };
}

void InputFilters::store (const lanes::Svf& svf, const lanes::Biquad& shelf, bool stereo) noexcept
{
    // The framework snaps the cut filters' states of every channel, the shelf's only for the
    // channels it processed; an unprocessed channel keeps its states.
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        // Lanes c + 2 hold the high cut's states for channel c.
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
    // The assertion only acts in debug builds; this return covers zero or negative counts in every
    // build.
    if (numSamples <= 0 || numChannels <= 0)
        return;

    Stream stream (*this, channels, numChannels, toneLow, toneHigh);
    const float* ch0 = channels[0];
    const float* ch1 = numChannels == 2 ? channels[1] : nullptr;

    // Frame n is read before frame n - 1 is written back, so in place is fine.
    for (int n = 0; n < numSamples; ++n)
        stream.push (Float4 { ch0[n], ch1 != nullptr ? ch1[n] : 0.0f, 0.0f, 0.0f });

    stream.finish();
}

// Lanes 0 and 1 are the low shelf for each channel, lanes 2 and 3 the high shelf fed one frame
// later. In the DC vectors only lanes 0 and 1 matter.
OutputFilters::Stream::Stream (OutputFilters& owner, float* const* channels, int numChannels, const BiquadCoefficients& toneLow,
                               const BiquadCoefficients& toneHigh) noexcept
    : filters (owner),
      ch0 (channels[0]),
      ch1 (numChannels == 2 ? channels[1] : nullptr),
      stereo (numChannels == 2),
      dcIn { owner.dcPreviousInput[0], owner.dcPreviousInput[1], 0.0f, 0.0f },
      dcOut { owner.dcPreviousOutput[0], owner.dcPreviousOutput[1], 0.0f, 0.0f },
      pole (simd::broadcast (owner.dcBlockerCoefficient))
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    shelves.setPair (0, toneLow);
    shelves.setPair (2, toneHigh);
    shelves.v1 = Float4 { owner.lowV1[0], owner.lowV1[1], owner.highV1[0], owner.highV1[1] };
    shelves.v2 = Float4 { owner.lowV2[0], owner.lowV2[1], owner.highV2[0], owner.highV2[1] };
}

void OutputFilters::Stream::finish() noexcept
{
    // With no frame pushed, nothing is pending, and blockDc would write to index -1. Example:
    // three pushes write frames 0 and 1, and finish writes frame 2.
    if (frames == 0)
        return;

    // The high shelf and the DC blocker take the last frame.
    blockDc (shelves.step<true> (Float4 { 0.0f, 0.0f, previous[0], previous[1] }, lanes::secondPair));

    // Only the processed channels' states move; the shelves snap theirs, the DC blocker does not.
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        // Lanes c + 2 hold the high shelf's states for channel c.
        filters.lowV1[c] = snapped (shelves.v1[c]);
        filters.lowV2[c] = snapped (shelves.v2[c]);
        filters.highV1[c] = snapped (shelves.v1[c + 2]);
        filters.highV2[c] = snapped (shelves.v2[c + 2]);
        filters.dcPreviousInput[c] = dcIn[c];
        filters.dcPreviousOutput[c] = dcOut[c];
    }
}
} // namespace scorvane
