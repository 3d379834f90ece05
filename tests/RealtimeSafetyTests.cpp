#include "processor/PluginProcessor.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using scorvane::testing::RealtimeViolations;

// Moves random parameters (types and oversampling included) until told to stop.
void automateUntil (const std::atomic<bool>& stop, juce::AudioProcessor& processor, juce::int64 seed)
{
    juce::Random random (seed);
    const auto& parameters = processor.getParameters();

    while (! stop.load())
    {
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->setValueNotifyingHost (random.nextFloat());
    }
}

struct AudioRun
{
    RealtimeViolations violations;
    bool systemCallsForbidden = false;
    int blocksProcessed = 0;
    bool allFinite = true;
};

// Runs blocks of noise on a thread of its own, watched, while two other threads automate.
AudioRun runWatchedAudio (KRScorvaneAudioProcessor& processor, int numChannels, int blockSize, int numBlocks)
{
    AudioRun run;
    std::atomic<bool> audioDone { false };

    juce::AudioBuffer<float> noise (numChannels, blockSize), buffer (numChannels, blockSize);
    juce::Random random (7);
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < blockSize; ++n)
            noise.setSample (c, n, random.nextFloat() * 1.6f - 0.8f);
    juce::MidiBuffer midi;

    std::thread automationA (automateUntil, std::cref (audioDone), std::ref (processor), 1);
    std::thread automationB (automateUntil, std::cref (audioDone), std::ref (processor), 2);

    std::thread audio ([&]
    {
        run.systemCallsForbidden = scorvane::testing::forbidSystemCallsOnThisThread();
        run.violations = scorvane::testing::watchThisThread ([&]
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::copy (buffer.getWritePointer (c), noise.getReadPointer (c), blockSize);

                processor.processBlock (buffer, midi);

                for (int c = 0; c < numChannels; ++c)
                    for (int n = 0; n < blockSize; ++n)
                        run.allFinite = run.allFinite && std::isfinite (buffer.getSample (c, n));
                ++run.blocksProcessed;
            }
        });
        audioDone = true;
    });

    audio.join();
    automationA.join();
    automationB.join();
    return run;
}
} // namespace

TEST (RealtimeSafety, BlocksAllocateLockAndCallNothingWhileOtherThreadsAutomate)
{
    for (const auto numChannels : { 2, 1 })
    {
        KRScorvaneAudioProcessor processor;
        const auto layout = numChannels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (processor.setBusesLayout (buses));
        processor.prepareToPlay (48000.0, 256);

        const auto run = runWatchedAudio (processor, numChannels, 256, 1500);

        EXPECT_EQ (run.blocksProcessed, 1500);
        EXPECT_TRUE (run.allFinite);
        EXPECT_EQ (run.violations.allocations, 0) << numChannels << " channels";
        EXPECT_EQ (run.violations.lockAttempts, 0) << numChannels << " channels";
        if (scorvane::testing::canWatchSystemCalls())
        {
            EXPECT_TRUE (run.systemCallsForbidden);
            EXPECT_EQ (run.violations.systemCalls, 0) << numChannels << " channels";
        }
    }
}

TEST (RealtimeSafety, TheGuardSeesWhatItLooksFor)
{
    // Without this, a guard that counts nothing would let every other test here pass.
    const auto violations = scorvane::testing::watchThisThread ([]
    {
        // Through an atomic, so that the compiler cannot leave the allocation out.
        static std::atomic<int*> allocated { nullptr };
        allocated = new int (3);
        delete allocated.load();
        std::mutex mutex;
        const std::lock_guard<std::mutex> lock (mutex);
    });
    EXPECT_GE (violations.allocations, 1);
    if (scorvane::testing::canWatchSystemCalls())
    {
        EXPECT_GE (violations.lockAttempts, 1);
    }

    if (scorvane::testing::canWatchSystemCalls())
    {
        RealtimeViolations onForbiddenThread;
        std::thread thread ([&]
        {
            scorvane::testing::forbidSystemCallsOnThisThread();
            onForbiddenThread = scorvane::testing::watchThisThread ([] { (void) ::getpid(); });
        });
        thread.join();
        EXPECT_EQ (onForbiddenThread.systemCalls, 1);
    }
}
