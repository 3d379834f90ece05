#pragma once

#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

// Every host check runs once per format on a freshly loaded instance.
class HostedPluginTest : public ::testing::TestWithParam<HostedFormat>
{
protected:
    static constexpr double defaultSampleRate = 48000.0;
    static constexpr int defaultBlockSize = 512;

    void SetUp() override;

    // Whatever a test played, every output sample must have been finite.
    void TearDown() override;

    // The loaded instance; SetUp stops the test when loading fails.
    HostedPlugin& plugin() { return *hosted; }

    // The latency the plug-in must report for a number of 2x stages (1 at the default "2x"):
    // that of the framework's polyphase IIR oversampler built as the engine builds it, rounded
    // to the nearest sample (ties to even).
    static int oversamplerLatency (int stages);

    // The parameter by identifier, failing the test when the host does not see it.
    juce::AudioProcessorParameter& parameter (const juce::String& id);

private:
    std::unique_ptr<HostedPlugin> hosted;
};

std::string hostedFormatTestName (const ::testing::TestParamInfo<HostedFormat>& info);

#define SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS(suite)                                                    \
    INSTANTIATE_TEST_SUITE_P (BuiltBundles, suite, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2), \
                              hostedFormatTestName)
