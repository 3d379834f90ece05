#include "HostedPluginTest.h"
#include "TestSignals.h"

namespace
{
class HostedBusLayouts : public HostedPluginTest
{
};

struct LayoutCase
{
    const char* description;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;
};

juce::AudioProcessor::BusesLayout layoutOf (const LayoutCase& layoutCase)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (layoutCase.input);
    layout.outputBuses.add (layoutCase.output);
    return layout;
}

TEST_P (HostedBusLayouts, AcceptsEqualMonoOrStereoBusesOnly)
{
    const LayoutCase cases[] {
        { "stereo in, stereo out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { "mono in, mono out", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        { "mono in, stereo out", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        { "stereo in, mono out", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
    };

    for (const auto& layoutCase : cases)
    {
        SCOPED_TRACE (layoutCase.description);

        // An LV2 bundle declares fixed ports, and the framework writes those of the default
        // stereo layout, so a mono instance cannot be had through LV2.
        if (GetParam() == HostedFormat::lv2 && layoutCase.input == juce::AudioChannelSet::mono()
            && layoutCase.output == juce::AudioChannelSet::mono())
            continue;

        // The framework's VST3 host can only ask the plug-in while it is not playing.
        plugin().release();

        const auto layout = layoutOf (layoutCase);
        EXPECT_EQ (plugin().processor().checkBusesLayoutSupported (layout), layoutCase.accepted);

        if (! layoutCase.accepted)
            continue;

        // An accepted layout must also play: a sine passes every output channel at unity gain.
        ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize, layout));
        ASSERT_EQ (plugin().processor().getTotalNumOutputChannels(), layoutCase.output.size());

        const auto oneSecond = (int) defaultSampleRate;
        const auto input = testsignals::sine (std::vector<float> ((size_t) layoutCase.input.size(), 0.5f), 1000.0,
                                              defaultSampleRate, oneSecond);
        const auto output = plugin().process (input);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            EXPECT_NEAR (testsignals::decibels (testsignals::rms (output, channel, oneSecond / 2, oneSecond / 4)
                                                / testsignals::rms (input, channel, 0, oneSecond / 4)),
                         0.0, 0.1)
                << "channel " << channel;
    }
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedBusLayouts);
} // namespace
