#include "ExpectedParameters.h"
#include "HostedPluginTest.h"
#include "TestSignals.h"

#include <cmath>

namespace
{
// Parameter changes while audio runs, as a DAW's automation lanes and a user's clicks make them:
// whatever moves, the output stays finite and the host keeps hearing the right latency.
class HostedAutomation : public HostedPluginTest
{
protected:
    static constexpr double sampleRate = defaultSampleRate;

    // A 0.5 sine at 1 kHz with a little white noise on top, so every module's band has signal
    // in it; it runs on from block to block.
    void fillWithProgramme (juce::AudioBuffer<float>& block)
    {
        const auto step = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;
        for (int n = 0; n < block.getNumSamples(); ++n, ++samplesPlayed)
        {
            const auto tone = 0.5f * (float) std::sin (step * (double) samplesPlayed);
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.setSample (channel, n, tone + 0.1f * (noise.nextFloat() - 0.5f));
        }
    }

    // Plays blocks of the programme at the prepared size; returns the output's largest magnitude.
    float playBlocks (int count)
    {
        const auto channels = plugin().processor().getTotalNumOutputChannels();
        juce::AudioBuffer<float> block (channels, defaultBlockSize);
        float peak = 0.0f;

        for (int i = 0; i < count; ++i)
        {
            fillWithProgramme (block);
            plugin().processBlock (block);
            peak = std::max (peak, block.getMagnitude (0, block.getNumSamples()));
        }

        return peak;
    }

    // Every module audible: full mix, 12 dB of drive, full band (the default).
    void engageAllModules()
    {
        for (int module = 1; module <= 6; ++module)
        {
            plugin().setParameter ("m" + juce::String (module) + "mix", 1.0f);
            plugin().setParameter ("m" + juce::String (module) + "drive", 0.5f);
        }
    }

    static float normalisedChoice (int index, int count) { return (float) index / (float) (count - 1); }

    // The latency the host must hear for an "oversample" choice index.
    static int latencyForChoice (int choice) { return choice == 0 ? 0 : oversamplerLatency (choice); }

    // Six modules at full mix, each adding the shaped band to what passes around it, stay within
    // a few times full scale; a filter turned unstable by a change leaves that range within a
    // block or two, long before its output stops being finite.
    static constexpr float sanePeak = 16.0f;

    juce::Random noise { 17 };
    juce::int64 samplesPlayed = 0;
};

TEST_P (HostedAutomation, TypeChangesDuringPlaybackKeepTheSoundGoing)
{
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
    engageAllModules();
    playBlocks (8);

    // Every type of every module in turn, then back to the first, a few blocks apart.
    for (int module = 0; module < 6; ++module)
    {
        const auto id = "m" + juce::String (module + 1) + "var";
        const auto count = expectedParameter (id).choices.size();
        ASSERT_GT (count, 1) << id;

        for (int step = 1; step <= count; ++step)
        {
            const auto type = step % count;
            SCOPED_TRACE (id + " = " + expectedParameter (id).choices[type]);
            plugin().setParameter (id, normalisedChoice (type, count));

            const auto peak = playBlocks (4);
            EXPECT_LT (peak, sanePeak);
            EXPECT_GT (peak, 0.05f) << "the sound stopped";
        }
    }

    EXPECT_EQ (plugin().nonFiniteOutputSamples(), 0);
}

TEST_P (HostedAutomation, OversamplingChangesDuringPlaybackKeepTheLatencyRight)
{
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
    engageAllModules();
    playBlocks (8);

    // Every transition between the three choices, and one repeat that must change nothing.
    for (const auto choice : { 0, 2, 1, 0, 2, 2, 1, 2, 0, 1 })
    {
        SCOPED_TRACE ("oversample " + expectedParameter ("oversample").choices[choice]);
        plugin().setParameter ("oversample", normalisedChoice (choice, 3));

        const auto peak = playBlocks (6);
        EXPECT_LT (peak, sanePeak);
        EXPECT_GT (peak, 0.05f) << "the sound stopped";

        const auto expected = latencyForChoice (choice);
        EXPECT_EQ (plugin().reportedLatencyAfterSettling (expected), expected);
    }

    EXPECT_EQ (plugin().nonFiniteOutputSamples(), 0);
}

TEST_P (HostedAutomation, SwitchingOversamplingNeverBringsBackEarlierAudio)
{
    struct Case
    {
        const char* what;
        std::vector<int> loudChoices;   // a quarter of a second of programme at each
        std::vector<int> silentChoices; // the first, a second of silence, then the others one by one
    };
    const Case cases[] = {
        { "2x, Off, back to 2x", { 1 }, { 0, 1 } },
        { "4x and 2x loud, then Off, 4x, 2x", { 2, 1 }, { 0, 2, 1 } },
    };

    const auto channels = plugin().processor().getTotalNumOutputChannels();
    auto silence = [channels] (double seconds)
    {
        juce::AudioBuffer<float> buffer (channels, (int) (seconds * sampleRate));
        buffer.clear();
        return buffer;
    };
    const auto silentSecond = silence (1.0), silentTenth = silence (0.1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
        engageAllModules();

        for (const auto choice : c.loudChoices)
        {
            plugin().setParameter ("oversample", normalisedChoice (choice, 3));
            playBlocks ((int) sampleRate / 4 / defaultBlockSize);
        }

        plugin().setParameter ("oversample", normalisedChoice (c.silentChoices.front(), 3));
        plugin().process (silentSecond);

        for (size_t i = 1; i < c.silentChoices.size(); ++i)
        {
            const auto choice = c.silentChoices[i];
            plugin().setParameter ("oversample", normalisedChoice (choice, 3));
            const auto output = plugin().process (silentTenth);
            EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 1.0e-6f)
                << "after switching to " << expectedParameter ("oversample").choices[choice];
        }
    }
}

TEST_P (HostedAutomation, AfterOversamplingChangesTheAudioIsDelayedByTheReportedLatency)
{
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));

    // With the modules at their defaults the path is linear, and the delay of a 1 kHz sine is the
    // active oversampler's plus a fraction of a sample from the filters around it. A host that
    // compensates the reported figure lines the output up with the input within half a sample
    // only when the audio really runs at the factor whose latency it was told; the 2x and 4x
    // figures are a sample apart at 48 kHz. Each segment holds whole periods and blocks.
    constexpr int segmentLength = 10 * 3 * defaultBlockSize;
    static_assert (segmentLength % 48 == 0, "whole periods of 1 kHz");
    const auto segment = testsignals::sine ({ 0.5f, 0.5f }, 1000.0, sampleRate, segmentLength);
    const auto start = (int) (0.1 * sampleRate);
    const auto length = segmentLength - start;
    const auto radiansPerSample = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;

    for (const auto choice : { 0, 2, 1, 2, 0, 1 })
    {
        SCOPED_TRACE ("oversample " + expectedParameter ("oversample").choices[choice]);
        plugin().setParameter ("oversample", normalisedChoice (choice, 3));
        const auto output = plugin().process (segment);

        const auto expected = latencyForChoice (choice);
        const auto reported = plugin().reportedLatencyAfterSettling (expected);
        EXPECT_EQ (reported, expected);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            const auto in = testsignals::componentAt (segment, channel, start, length, 1000.0, sampleRate);
            const auto out = testsignals::componentAt (output, channel, start, length, 1000.0, sampleRate);
            const auto delay = std::arg (in / out) / radiansPerSample;
            RecordProperty ("delay_choice_" + std::to_string (choice) + "_channel_" + std::to_string (channel),
                            juce::String (delay, 3).toStdString());
            EXPECT_NEAR (delay, reported, 0.5) << "channel " << channel;
        }
    }
}

TEST_P (HostedAutomation, EveryAutomatableParameterMovingEveryBlockKeepsTheOutputFinite)
{
    std::vector<juce::AudioProcessorParameter*> automatable;
    for (const auto& expected : expectedParameters())
        if (expected.automatable)
            automatable.push_back (&parameter (expected.id));

    ASSERT_EQ (automatable.size(), 41u);
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));

    // Hosts send blocks of any length up to the prepared size, and automation may land on every
    // one of them. Random values reach every corner at once: 24 dB of drive into six modules with
    // +24 dB of output gain each, bands narrowed to nothing, the factor switching every block.
    const auto channels = plugin().processor().getTotalNumOutputChannels();
    juce::AudioBuffer<float> storage (channels, defaultBlockSize);
    juce::Random random (4);

    for (int blockIndex = 0; blockIndex < 3000; ++blockIndex)
    {
        for (auto* automated : automatable)
            automated->setValueNotifyingHost (random.nextFloat());

        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, 1 + random.nextInt (defaultBlockSize));
        fillWithProgramme (block);
        plugin().processBlock (block);

        ASSERT_EQ (plugin().nonFiniteOutputSamples(), 0) << "block " << blockIndex;
    }

    // When the automation stops, the host hears the latency of the factor it left in force.
    const auto choice = juce::roundToInt (parameter ("oversample").getValue() * 2.0f);
    const auto expected = latencyForChoice (choice);
    EXPECT_EQ (plugin().reportedLatencyAfterSettling (expected), expected) << "oversample choice " << choice;
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedAutomation);
} // namespace
