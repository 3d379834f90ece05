// A host may hand the engine a buffer with more or fewer channels than its last prepare was for
// (a layout change it has not prepared for yet). The engine runs its chain on the channels it
// was prepared for that the buffer has, exactly as an engine prepared for that many would, and
// passes the others through unchanged, at every oversampling factor.
#include "engine/ScorvaneEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 6;

// Driven hard enough that every module shapes the signal.
void configure (ScorvaneEngine& engine, int oversampleChoice, int preparedChannels)
{
    engine.setOversample (oversampleChoice);
    for (int m = 0; m < ScorvaneEngine::numModules; ++m)
    {
        engine.setModuleDrive (m, 18.0f);
        engine.setModuleMix (m, 100.0f);
    }
    engine.prepare (sampleRate, blockSize, preparedChannels);
}

// A different tone per channel, so that a channel read in place of another shows.
float input (int channel, int sampleIndex)
{
    const auto hertz = 220.0 * (channel + 1) + 37.0;
    return (float) (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * hertz * sampleIndex / sampleRate));
}

juce::AudioBuffer<float> run (ScorvaneEngine& engine, int bufferChannels)
{
    juce::AudioBuffer<float> whole (bufferChannels, blockSize * numBlocks);
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::AudioBuffer<float> block (bufferChannels, blockSize);
        for (int c = 0; c < bufferChannels; ++c)
            for (int n = 0; n < blockSize; ++n)
                block.setSample (c, n, input (c, b * blockSize + n));

        engine.process (block);

        for (int c = 0; c < bufferChannels; ++c)
            whole.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }
    return whole;
}

TEST (EngineChannelCount, ChannelsBeyondThePreparedOnesPassThroughAndFewerAreProcessedAsPrepared)
{
    struct Case
    {
        int preparedChannels;
        int bufferChannels;
    };
    const Case cases[] { { 1, 2 }, { 1, 3 }, { 2, 3 }, { 2, 1 } };

    for (const auto oversampleChoice : { 0, 1, 2 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "choice " << oversampleChoice << ", prepared for " << c.preparedChannels
                                             << ", buffer of " << c.bufferChannels);
            const auto processed = std::min (c.preparedChannels, c.bufferChannels);

            ScorvaneEngine engine, reference;
            configure (engine, oversampleChoice, c.preparedChannels);
            configure (reference, oversampleChoice, processed);
            const auto output = run (engine, c.bufferChannels);
            const auto expected = run (reference, processed);

            for (int channel = 0; channel < c.bufferChannels; ++channel)
            {
                float worst = 0.0f;
                for (int n = 0; n < output.getNumSamples(); ++n)
                {
                    const auto wanted = channel < processed ? expected.getSample (channel, n) : input (channel, n);
                    worst = std::max (worst, std::abs (output.getSample (channel, n) - wanted));
                }
                EXPECT_LE (worst, 1e-6f) << "channel " << channel;
            }

            // The processed channels are the distorted signal, not the input.
            EXPECT_GT (std::abs (expected.getSample (0, blockSize * numBlocks - 7) - input (0, blockSize * numBlocks - 7)), 1e-3f);
        }
}
} // namespace
