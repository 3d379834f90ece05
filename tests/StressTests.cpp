#include "processor/PluginProcessor.h"
#include "support/RandomAutomation.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Sanitizer runs are slower by an order of magnitude; they get one minute of audio instead of ten.
double stressSeconds()
{
    return scorvane::testing::canWatchSystemCalls() ? 600.0 : 60.0;
}
} // namespace

// A host from hell: the rate changes between blocks, block sizes run from 1 to 2048 samples
// (some longer than announced), and two threads automate every parameter while audio runs.
TEST (Stress, RandomRatesBlockSizesAndAutomationKeepTheOutputFinite)
{
    KRScorvaneAudioProcessor processor;
    constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
    constexpr int maximumBlock = 2048;

    juce::AudioBuffer<float> buffer (2, maximumBlock);
    juce::MidiBuffer midi;
    juce::Random random (2024);

    std::atomic<bool> stop { false };
    // Thousands of changes per second of audio, without starving the audio loop on small machines.
    const auto pause = std::chrono::microseconds (100);
    std::thread automationA (scorvane::testing::automateUntil, std::cref (stop), std::ref (processor), 31, pause);
    std::thread automationB (scorvane::testing::automateUntil, std::cref (stop), std::ref (processor), 32, pause);

    double secondsProcessed = 0.0;
    long nonFiniteSamples = 0;
    long allocations = 0;
    double rate = rates[0];
    int announcedBlock = 512;
    double phase = 0.0;

    while (secondsProcessed < stressSeconds())
    {
        // Every few hundred blocks the host re-prepares with a new rate and block size.
        if (random.nextInt (300) == 0 || secondsProcessed == 0.0)
        {
            rate = rates[random.nextInt (4)];
            announcedBlock = 1 + random.nextInt (maximumBlock);
            processor.prepareToPlay (rate, announcedBlock);
        }

        // Mostly blocks within the announced size, now and then a longer one.
        const auto numSamples = random.nextInt (10) == 0 ? 1 + random.nextInt (maximumBlock)
                                                         : 1 + random.nextInt (announcedBlock);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);

        for (int n = 0; n < numSamples; ++n)
        {
            const auto value = (float) (0.8 * std::sin (phase) + 0.1 * (random.nextFloat() - 0.5f));
            phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / rate;
            block.setSample (0, n, value);
            block.setSample (1, n, -value);
        }

        const auto violations = scorvane::testing::watchThisThread ([&] { processor.processBlock (block, midi); });
        allocations += violations.allocations;

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < numSamples; ++n)
                nonFiniteSamples += std::isfinite (block.getSample (c, n)) ? 0 : 1;

        secondsProcessed += numSamples / rate;
    }

    stop = true;
    automationA.join();
    automationB.join();

    EXPECT_EQ (nonFiniteSamples, 0);
    EXPECT_EQ (allocations, 0);
}
