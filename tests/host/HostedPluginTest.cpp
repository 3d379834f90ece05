/*
 * Gives each format's tests a freshly loaded instance, checks in `TearDown` that every output
 * sample was finite, and provides lookups for parameters and the expected oversampler latency.
 */
#include "HostedPluginTest.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

void HostedPluginTest::SetUp()
{
    juce::String error;
    auto instance = loadBuiltPlugin (GetParam(), defaultSampleRate, defaultBlockSize, error);
    // A failed load stops the test here and leaves `hosted` null, so `TearDown` skips its check.
    ASSERT_NE (instance, nullptr) << formatName (GetParam()) << ": " << error;
    hosted = std::make_unique<HostedPlugin> (GetParam(), std::move (instance));
}

void HostedPluginTest::TearDown()
{
    if (hosted != nullptr)
    {
        EXPECT_EQ (hosted->nonFiniteOutputSamples(), 0) << "NaN or infinite samples in the output";
    }
}

juce::AudioProcessorParameter& HostedPluginTest::parameter (const juce::String& id)
{
    auto* found = hosted->findParameter (id);
    if (found == nullptr)
        throw std::runtime_error ("the host does not see the parameter " + id.toStdString());

    return *found;
}

int HostedPluginTest::oversamplerLatency (int stages)
{
    juce::dsp::Oversampling<float> oversampler (2, (size_t) stages,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing ((size_t) defaultBlockSize);
    // `nearbyint` rounds by the current rounding mode, which defaults to ties-to-even.
    return (int) std::nearbyint (oversampler.getLatencyInSamples());
}

std::string hostedFormatTestName (const ::testing::TestParamInfo<HostedFormat>& info)
{
    return formatName (info.param).toStdString();
}
