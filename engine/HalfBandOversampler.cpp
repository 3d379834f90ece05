#include "engine/HalfBandOversampler.h"

namespace scorvane
{
namespace
{
    using simd::Float4;

    // The group delay at 0 Hz of the allpass section (alpha + z^-2) / (1 + alpha z^-2).
    double sectionDelayAtDc (float alpha) noexcept
    {
        return 2.0 * (1.0 - (double) alpha) / (1.0 + (double) alpha);
    }
} // namespace

//==============================================================================
void HalfBandCascade::design (float transitionWidth, float stopbandDb)
{
    // The framework's stage takes the first coefficient of every direct section and of every
    // delayed section after the first (the delay itself); the first half runs the direct path.
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    std::vector<float> coefficients;

    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const auto total = (int) coefficients.size();
    delayedStages = total / 2;
    const auto directStages = total - delayedStages;
    jassert (directStages <= halfband::longestCascade);

    alpha.assign ((size_t) directStages, Float4 {});
    state.assign ((size_t) directStages, Float4 {});

    for (int k = 0; k < directStages; ++k)
    {
        const auto direct = coefficients[(size_t) k];
        const auto delayed = k < delayedStages ? coefficients[(size_t) (directStages + k)] : 0.0f;
        alpha[(size_t) k] = Float4 { direct, direct, delayed, delayed };
    }
}

void HalfBandCascade::snapStatesToZero() noexcept
{
    for (auto& lanes : state)
        for (int lane = 0; lane < 4; ++lane)
        {
            float value = lanes[lane];
            juce::dsp::util::snapToZero (value);
            lanes[lane] = value;
        }
}

double HalfBandCascade::groupDelayAtDc() const noexcept
{
    // The filter is half the sum of the direct path and the delayed path (one sample, then its
    // sections). Both paths pass 0 Hz with a gain of one, so the filter's group delay there is
    // the mean of the two paths' delays.
    double direct = 0.0;
    double delayed = 1.0;

    for (size_t k = 0; k < alpha.size(); ++k)
    {
        direct += sectionDelayAtDc (alpha[k][0]);
        if ((int) k < delayedStages)
            delayed += sectionDelayAtDc (alpha[k][2]);
    }

    return 0.5 * (direct + delayed);
}

void HalfBandOversampler::prepare (int numStages, int numChannels, int maximumBlockSize)
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
    jassert (numStages == 1 || numStages == 2); // the up-sampling loop runs one or two stages
    channels = numChannels;
    stages.clear();
    stages.resize ((size_t) numStages);

    // The framework's maximum-quality design per stage: the first stage is the steepest.
    for (int n = 0; n < numStages; ++n)
    {
        auto& stage = stages[(size_t) n];
        const auto first = n == 0 ? 0.5f : 1.0f;
        stage.up.design (0.10f * first, -90.0f + 10.0f * (float) n);
        stage.down.design (0.12f * first, -75.0f + 10.0f * (float) n);
        stage.buffer.setSize (numChannels, maximumBlockSize << (n + 1), false, false, true);
    }

    // Each stage delays by its up and down filters' group delays at its own rate, which is
    // 2^(n + 1) times the host rate.
    double delay = 0.0;
    for (int n = 0; n < numStages; ++n)
    {
        const auto& stage = stages[(size_t) n];
        delay += (stage.up.groupDelayAtDc() + stage.down.groupDelayAtDc()) / (double) (2 << n);
    }
    latency = (float) delay;

    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (stage.up.state.begin(), stage.up.state.end(), Float4 {});
        std::fill (stage.down.state.begin(), stage.down.state.end(), Float4 {});
        std::fill (std::begin (stage.delayDown), std::end (stage.delayDown), 0.0f);
        stage.buffer.clear();
    }
}
} // namespace scorvane
