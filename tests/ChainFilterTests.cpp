// The chain's own vector filters against the framework objects they stand in for: the same
// input, block after block, must give the same samples to the last bit, for mono and stereo and
// for blocks of several lengths (including ones that are not whole vectors). The input is loud
// noise that falls to silence halfway, so the states also pass the framework's snap to zero.

#include "engine/ChainFilters.h"
#include "engine/HalfBandOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double rate = 48000.0;
constexpr int maximumBlock = 512;
constexpr int totalSamples = 4000;

struct Case
{
    int channels;
    std::vector<int> blockLengths; // used in turn
};

const Case cases[] = {
    { 2, { 512 } },
    { 2, { 1, 7, 64, 333, 2, 512 } },
    { 1, { 512 } },
    { 1, { 3, 100, 1, 511 } },
};

juce::AudioBuffer<float> fallingNoise (int channels)
{
    juce::AudioBuffer<float> buffer (channels, totalSamples);
    juce::Random random (0xc4a1);
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < totalSamples; ++n)
            buffer.setSample (c, n, n < totalSamples / 2 ? 1.6f * (random.nextFloat() - 0.5f) : 0.0f);
    return buffer;
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

// Runs both processors over the input in blocks of the case's lengths.
template <typename Ours, typename Framework>
void compareBlockByBlock (const Case& testCase, Ours&& ours, Framework&& framework)
{
    auto expected = fallingNoise (testCase.channels);
    auto actual = expected;
    size_t turn = 0;

    for (int start = 0; start < totalSamples;)
    {
        const auto length = juce::jmin (testCase.blockLengths[turn++ % testCase.blockLengths.size()], totalSamples - start);
        juce::dsp::AudioBlock<float> expectedBlock (expected.getArrayOfWritePointers(), (size_t) testCase.channels, (size_t) start, (size_t) length);
        juce::dsp::AudioBlock<float> actualBlock (actual.getArrayOfWritePointers(), (size_t) testCase.channels, (size_t) start, (size_t) length);
        framework (expectedBlock);
        ours (actualBlock);
        start += length;
    }

    EXPECT_TRUE (sameBits (expected, actual));
}

float* const* channelsOf (juce::dsp::AudioBlock<float>& block, float* (&pointers)[2])
{
    for (size_t c = 0; c < block.getNumChannels(); ++c)
        pointers[c] = block.getChannelPointer (c);
    return pointers;
}
} // namespace

TEST (ChainFilters, InputAndOutputFiltersGiveTheFrameworksSamples)
{
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    using Shelf = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE ("channels " + std::to_string (testCase.channels) + ", first block " + std::to_string (testCase.blockLengths[0]));
        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) maximumBlock, (juce::uint32) testCase.channels };

        juce::dsp::StateVariableTPTFilter<float> lowCut, highCut;
        Shelf focus, toneLow, toneHigh;
        for (auto* filter : { &lowCut, &highCut })
            filter->prepare (spec);
        for (auto* shelf : { &focus, &toneLow, &toneHigh })
            shelf->prepare (spec);
        lowCut.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        highCut.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        lowCut.setCutoffFrequency (180.0f);
        highCut.setCutoffFrequency (7000.0f);
        *focus.state = Coefficients::makeHighShelf (rate, 2000.0f, 0.707f, 1.6f);
        *toneLow.state = Coefficients::makeLowShelf (rate, 700.0f, 0.707f, 1.4f);
        *toneHigh.state = Coefficients::makeHighShelf (rate, 700.0f, 0.707f, 0.7f);
        float pole = 0.9987f, dcIn[2] {}, dcOut[2] {};

        scorvane::InputFilters input;
        scorvane::OutputFilters output;
        input.setCuts (scorvane::SvfTuning::forCutoff (180.0f, rate), scorvane::SvfTuning::forCutoff (7000.0f, rate));
        output.dcBlockerCoefficient = pole;

        compareBlockByBlock (
            testCase,
            [&] (juce::dsp::AudioBlock<float>& block)
            {
                float* pointers[2] {};
                const auto channels = (int) block.getNumChannels();
                const auto length = (int) block.getNumSamples();
                input.process (channelsOf (block, pointers), channels, length, *focus.state);
                output.process (pointers, channels, length, *toneLow.state, *toneHigh.state);
            },
            [&] (juce::dsp::AudioBlock<float>& block)
            {
                const juce::dsp::ProcessContextReplacing<float> context (block);
                lowCut.process (context);
                highCut.process (context);
                focus.process (context);
                toneLow.process (context);
                toneHigh.process (context);

                for (size_t c = 0; c < block.getNumChannels(); ++c)
                {
                    auto* samples = block.getChannelPointer (c);
                    for (size_t n = 0; n < block.getNumSamples(); ++n)
                    {
                        const auto out = pole * dcOut[c] + (samples[n] - dcIn[c]);
                        dcIn[c] = samples[n];
                        dcOut[c] = out;
                        samples[n] = out;
                    }
                }
            });
    }
}

TEST (ChainFilters, OversamplerGivesTheFrameworksSamples)
{
    for (const int stages : { 1, 2 })
    {
        for (const auto& testCase : cases)
        {
            SCOPED_TRACE ("stages " + std::to_string (stages) + ", channels " + std::to_string (testCase.channels)
                          + ", first block " + std::to_string (testCase.blockLengths[0]));

            juce::dsp::Oversampling<float> framework ((size_t) testCase.channels, (size_t) stages,
                                                      juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            framework.initProcessing (maximumBlock);
            scorvane::HalfBandOversampler ours;
            ours.prepare (stages, testCase.channels, maximumBlock);

            // Something non-linear at the high rate, so that both halves of the stage matter.
            const auto shape = [] (juce::dsp::AudioBlock<float> up)
            {
                for (size_t c = 0; c < up.getNumChannels(); ++c)
                    for (size_t n = 0; n < up.getNumSamples(); ++n)
                        up.getChannelPointer (c)[n] = std::tanh (3.0f * up.getChannelPointer (c)[n]);
            };

            // The host frames go in and come out one at a time, as the engine's filters hand them.
            compareBlockByBlock (
                testCase,
                [&] (juce::dsp::AudioBlock<float>& block)
                {
                    using scorvane::simd::Float4;
                    const auto numSamples = (int) block.getNumSamples();
                    const auto channel = [&] (size_t c) { return block.getChannelPointer (juce::jmin (c, block.getNumChannels() - 1)); };

                    shape (ours.processSamplesUp (numSamples, [&] (auto&& feed)
                    {
                        for (int n = 0; n < numSamples; ++n)
                            feed (Float4 { channel (0)[n], channel (1)[n], 0.0f, 0.0f });
                    }));

                    int n = 0;
                    ours.processSamplesDown (numSamples, [&] (Float4 frame)
                    {
                        for (size_t c = 0; c < block.getNumChannels(); ++c)
                            block.getChannelPointer (c)[n] = frame[(int) c];
                        ++n;
                    });
                },
                [&] (juce::dsp::AudioBlock<float>& block)
                {
                    shape (framework.processSamplesUp (block));
                    framework.processSamplesDown (block);
                });
        }
    }
}

// The oversampler's latency is its stages' group delay at 0 Hz, worked out from the allpass
// coefficients; the framework measures the phase of the multiplied-out filters at a low
// frequency instead. The two agree to a few float steps (within 1e-5 of a sample), and the
// whole number of samples a host is told is the same.
TEST (ChainFilters, OversamplerLatencyIsTheFrameworksFigure)
{
    for (const int stages : { 1, 2 })
    {
        SCOPED_TRACE ("stages " + std::to_string (stages));
        juce::dsp::Oversampling<float> framework (2, (size_t) stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        scorvane::HalfBandOversampler ours;
        ours.prepare (stages, 2, maximumBlock);

        const auto expected = framework.getLatencyInSamples();
        EXPECT_NEAR (ours.getLatencyInSamples(), expected, 1.0e-5);
        EXPECT_EQ (std::nearbyint (ours.getLatencyInSamples()), std::nearbyint (expected));

        // Far enough from a half that the rounding cannot go either way.
        EXPECT_GT (std::abs (expected - std::floor (expected) - 0.5f), 0.01f);
    }
}
