#include "engine/HalfBandOversampler.h"

#include <array>
#include <utility>

namespace scorvane
{
namespace
{
    using simd::Float4;
    using simd::Int4;

    template <int length, bool stereo>
    void upsample (HalfBandCascade& c, const float* in0, const float* in1, float* out0, float* out1, int numSamples) noexcept
    {
        halfband::CascadeLanes<length> lanes (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x0 = in0[i];
            const float x1 = stereo ? in1[i] : 0.0f;
            const Float4 y = lanes.run (Float4 { x0, x1, x0, x1 });
            out0[2 * i] = y[0];
            out0[2 * i + 1] = y[2];
            if constexpr (stereo)
            {
                out1[2 * i] = y[1];
                out1[2 * i + 1] = y[3];
            }
        }

        lanes.storeInto (c, stereo);
    }

    template <int length, bool stereo>
    void downsample (HalfBandCascade& c, float* delay, const float* in0, const float* in1, float* out0, float* out1,
                     int numSamples) noexcept
    {
        halfband::CascadeLanes<length> lanes (c);
        float delay0 = delay[0];
        float delay1 = delay[1];

        for (int i = 0; i < numSamples; ++i)
        {
            const Float4 x { in0[2 * i], stereo ? in1[2 * i] : 0.0f, in0[2 * i + 1], stereo ? in1[2 * i + 1] : 0.0f };
            const Float4 y = lanes.run (x);
            out0[i] = (delay0 + y[0]) * 0.5f;
            delay0 = y[2];
            if constexpr (stereo)
            {
                out1[i] = (delay1 + y[1]) * 0.5f;
                delay1 = y[3];
            }
        }

        lanes.storeInto (c, stereo);
        delay[0] = delay0;
        delay[1] = delay1;
    }

    void upsampleStage (HalfBandOversampler::Stage& stage, const juce::dsp::AudioBlock<float>& input, int numChannels) noexcept
    {
        const auto numSamples = (int) input.getNumSamples();
        const bool stereo = numChannels == 2;
        const float* in0 = input.getChannelPointer (0);
        const float* in1 = stereo ? input.getChannelPointer (1) : nullptr;
        float* out0 = stage.buffer.getWritePointer (0);
        float* out1 = stereo ? stage.buffer.getWritePointer (1) : nullptr;

        halfband::withCascadeLength ((int) stage.up.alpha.size(), [&] (auto length)
        {
            if (stereo)
                upsample<decltype (length)::value, true> (stage.up, in0, in1, out0, out1, numSamples);
            else
                upsample<decltype (length)::value, false> (stage.up, in0, in1, out0, out1, numSamples);
        });

        stage.up.snapStatesToZero();
    }

    void downsampleStage (HalfBandOversampler::Stage& stage, juce::dsp::AudioBlock<float>& output, int numChannels) noexcept
    {
        const auto numSamples = (int) output.getNumSamples();
        const bool stereo = numChannels == 2;
        const float* in0 = stage.buffer.getReadPointer (0);
        const float* in1 = stereo ? stage.buffer.getReadPointer (1) : nullptr;
        float* out0 = output.getChannelPointer (0);
        float* out1 = stereo ? output.getChannelPointer (1) : nullptr;

        halfband::withCascadeLength ((int) stage.down.alpha.size(), [&] (auto length)
        {
            if (stereo)
                downsample<decltype (length)::value, true> (stage.down, stage.delayDown, in0, in1, out0, out1, numSamples);
            else
                downsample<decltype (length)::value, false> (stage.down, stage.delayDown, in0, in1, out0, out1, numSamples);
        });

        stage.down.snapStatesToZero();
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

void HalfBandOversampler::prepare (int numStages, int numChannels, int maximumBlockSize)
{
    jassert (numChannels >= 1 && numChannels <= maxChannels);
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

    juce::dsp::Oversampling<float> framework ((size_t) numChannels, (size_t) numStages,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    latency = framework.getLatencyInSamples();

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

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<float>& hostBlock) noexcept
{
    // The first stage takes the host block's channels, every later one all of the previous
    // stage's, as the framework does.
    auto input = hostBlock;
    int numChannels = (int) hostBlock.getNumChannels();

    for (auto& stage : stages)
    {
        const auto doubled = input.getNumSamples() * 2;
        upsampleStage (stage, input, numChannels);
        input = juce::dsp::AudioBlock<float> (stage.buffer).getSubBlock (0, doubled);
        numChannels = channels;
    }

    return input;
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& hostBlock) noexcept
{
    downsampleInner (hostBlock.getNumSamples());
    downsampleStage (stages.front(), hostBlock, (int) hostBlock.getNumChannels());
}

void HalfBandOversampler::downsampleInner (size_t numHostSamples) noexcept
{
    // Every stage but the first takes all channels, as the framework's does.
    auto numSamples = numHostSamples << (stages.size() - 1);

    for (auto n = stages.size() - 1; n > 0; --n)
    {
        auto previous = stageBlock (n - 1, numSamples);
        downsampleStage (stages[n], previous, channels);
        numSamples /= 2;
    }
}
} // namespace scorvane
