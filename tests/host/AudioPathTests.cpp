#include "HostedPluginTest.h"
#include "TestSignals.h"

namespace
{
// At the engine's defaults every module's mix is 0, the cuts sit at the ends of the audio band
// and tone and focus are flat: what goes in comes out, delayed by the reported latency.
class HostedAudioPath : public HostedPluginTest
{
protected:
    // The latency at the default "2x"; whether the host is told it is the latency test's concern.
    static int defaultLatency() { return oversamplerLatency (1); }

    // Left and right differ in level and phase, so a channel swap or mix shows.
    const std::vector<float> stereoLevels { 0.5f, 0.25f };

    // Prepares at the rate, plays the signal and compares the level of each output channel
    // after the settle time (and the latency) with the input's.
    void expectUnityGain (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                          double sampleRate, int latency)
    {
        const auto settle = (int) (0.25 * sampleRate) + latency;
        const auto window = (int) (0.2 * sampleRate); // whole periods of 1 kHz at 44.1 and 48 kHz
        ASSERT_LE (settle + window, output.getNumSamples());

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            const auto gain = testsignals::rms (output, channel, settle, window)
                            / testsignals::rms (input, channel, settle - latency, window);
            EXPECT_NEAR (testsignals::decibels (gain), 0.0, 0.1) << "channel " << channel;
        }
    }
};

TEST_P (HostedAudioPath, SinePassesAtUnityGain)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz");
        ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
        const auto latency = defaultLatency();

        const auto input = testsignals::sine (stereoLevels, 1000.0, sampleRate, (int) (0.5 * sampleRate));
        expectUnityGain (input, plugin().process (input), sampleRate, latency);
    }
}

TEST_P (HostedAudioPath, RemovesADcOffset)
{
    const auto sampleRate = defaultSampleRate;
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
    const auto latency = defaultLatency();

    const auto sine = testsignals::sine (stereoLevels, 1000.0, sampleRate, (int) (0.5 * sampleRate));
    auto offsetSine = sine;
    testsignals::addOffset (offsetSine, 0.3f);

    const auto output = plugin().process (offsetSine);
    const auto settle = (int) (0.25 * sampleRate) + latency;
    const auto window = (int) (0.2 * sampleRate);

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        EXPECT_NEAR (testsignals::mean (output, channel, settle, window), 0.0, 1.0e-3) << "channel " << channel;

    expectUnityGain (sine, output, sampleRate, latency);
}

TEST_P (HostedAudioPath, EmptyBlocksChangeNothing)
{
    const auto sampleRate = defaultSampleRate;
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
    const auto latency = defaultLatency();

    // Hosts send blocks without samples to flush parameter changes; the plug-in must take them
    // before, between and after real blocks.
    const auto channels = plugin().processor().getTotalNumOutputChannels();
    juce::AudioBuffer<float> empty (channels, 0);
    plugin().processBlock (empty);

    const auto input = testsignals::sine (stereoLevels, 1000.0, sampleRate, (int) (0.5 * sampleRate));
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    juce::AudioBuffer<float> block (channels, defaultBlockSize);

    for (int start = 0; start < input.getNumSamples(); start += defaultBlockSize)
    {
        const auto length = juce::jmin (defaultBlockSize, input.getNumSamples() - start);
        block.setSize (channels, length, false, false, true);

        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        plugin().processBlock (block);
        plugin().processBlock (empty);

        for (int channel = 0; channel < channels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    expectUnityGain (input, output, sampleRate, latency);
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedAudioPath);
} // namespace
