/*
 * Checks that processBlock, given a block longer than the size announced in prepareToPlay, gives
 * the same result as the same audio fed in slices of the announced size. Two processors get
 * identical settings at each of three oversample choices, with every module driven. The test then
 * compares every output sample exactly, along with the peak hold and the analyzer's FIFO position.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Uses a fixed seed, so both runs get identical stereo noise in [-0.5, 0.5).
juce::AudioBuffer<float> noise (int numSamples, juce::int64 seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (c, n, random.nextFloat() - 0.5f);
    return buffer;
}

void driveEveryModule (KRScorvaneAudioProcessor& processor)
{
    // Six modules with parameters m1drive through m6mix; plain values are mapped to 0..1 before
    // they are set.
    for (int i = 0; i < 6; ++i)
    {
        for (const auto& [suffix, value] : { std::pair { "drive", 18.0f }, std::pair { "mix", 70.0f } })
        {
            auto* parameter = processor.apvts.getParameter ("m" + juce::String (i + 1) + suffix);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }
}
} // namespace

TEST (LongBlocks, ABlockLongerThanAnnouncedRunsAsSlices)
{
    constexpr int announced = 64;

    for (const auto oversample : { 0.0f, 1.0f, 2.0f })
    {
        KRScorvaneAudioProcessor whole, sliced;
        for (auto* processor : { &whole, &sliced })
        {
            auto* choice = processor->apvts.getParameter ("oversample");
            choice->setValueNotifyingHost (choice->convertTo0to1 (oversample));
            driveEveryModule (*processor);
            processor->prepareToPlay (48000.0, announced);
        }

        // 1000 samples at once against the same audio in slices of the announced size.
        auto longBlock = noise (1000, 5);
        auto inSlices = longBlock;
        juce::MidiBuffer midi;

        whole.processBlock (longBlock, midi);
        for (int start = 0; start < 1000; start += announced)
        {
            // The slice points into inSlices, so processing writes in place; 1000 samples make 15
            // slices of 64 and a last slice of 40.
            juce::AudioBuffer<float> slice (inSlices.getArrayOfWritePointers(), 2, start, juce::jmin (announced, 1000 - start));
            sliced.processBlock (slice, midi);
        }

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ (longBlock.getSample (c, n), inSlices.getSample (c, n))
                    << "oversample " << oversample << " channel " << c << " sample " << n;

        EXPECT_EQ (whole.peakHold.load(), sliced.peakHold.load());
        EXPECT_EQ (whole.analyzer.fifoIndex, sliced.analyzer.fifoIndex);
    }
}
