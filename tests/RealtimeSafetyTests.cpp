/*
 * Checks that audio blocks and parameter routing neither allocate, lock nor make system calls,
 * while other threads change parameters at the same time. runWatchedAudio runs a prepared
 * processor on a thread of its own, inside the guard, while two automation threads run until that
 * thread sets audioDone. The tests then read the counts the guard returned. System calls are
 * forbidden on the audio thread before its work is watched, and the system-call checks run only
 * where canWatchSystemCalls says they can be seen. One test runs the guard on work that must trip
 * it, so that a guard counting nothing cannot pass the rest.
 */
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorSnapshot.h"
#include "support/RandomAutomation.h"
#include "support/RealtimeGuard.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using scorvane::testing::internals;

namespace
{
using scorvane::testing::RealtimeViolations;

using scorvane::testing::automateUntil;

// Filled on the audio thread and read only after that thread is joined, so its plain fields need
// no atomics.
struct AudioRun
{
    RealtimeViolations violations;
    // Checked only where system calls can be watched; elsewhere forbidding may fail, and the tests
    // do not require it.
    bool systemCallsForbidden = false;
    // Counted inside the watched loop, so a run that stops early shows up as fewer than the blocks
    // asked for.
    int blocksProcessed = 0;
    // Stays false once any sample of any block is not finite.
    bool allFinite = true;
};

// Runs blocks of noise on a thread of its own, watched, while two other threads automate. Every
// block carries the same MIDI.
AudioRun runWatchedAudio (KRScorvaneAudioProcessor& processor, int numChannels, int blockSize, int numBlocks,
                          const juce::MidiBuffer& midiForEveryBlock = {})
{
    AudioRun run;
    std::atomic<bool> audioDone { false };

    // Both buffers are made here, before watching starts, so their allocations are not counted.
    // processBlock writes in place, so the noise is kept apart and copied into the working buffer
    // for each block.
    juce::AudioBuffer<float> noise (numChannels, blockSize), buffer (numChannels, blockSize);
    // The fixed seed gives the same noise on every run. nextFloat lies in [0, 1), so times 1.6
    // minus 0.8 gives samples in [-0.8, 0.8).
    juce::Random random (7);
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < blockSize; ++n)
            noise.setSample (c, n, random.nextFloat() * 1.6f - 0.8f);
    // Copied outside the watched work, and the same buffer is handed to every block.
    juce::MidiBuffer midi (midiForEveryBlock);

    // Both automation threads start before the audio thread and read audioDone by const reference.
    // Without the audio thread setting the flag, their joins would never return.
    std::thread automationA (automateUntil, std::cref (audioDone), std::ref (processor), 1, std::chrono::microseconds (0));
    std::thread automationB (automateUntil, std::cref (audioDone), std::ref (processor), 2, std::chrono::microseconds (0));

    std::thread audio ([&]
    {
        // Forbidden before watchThisThread starts, so a system call made by processBlock itself is
        // caught and counted.
        run.systemCallsForbidden = scorvane::testing::forbidSystemCallsOnThisThread();
        run.violations = scorvane::testing::watchThisThread ([&]
        {
            for (int block = 0; block < numBlocks; ++block)
            {
                // Refilled for every block because the previous processBlock overwrote the buffer.
                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::copy (buffer.getWritePointer (c), noise.getReadPointer (c), blockSize);

                processor.processBlock (buffer, midi);

                // The finiteness check runs inside the watched work, so it must not allocate
                // either; it only reads samples.
                for (int c = 0; c < numChannels; ++c)
                    for (int n = 0; n < blockSize; ++n)
                        run.allFinite = run.allFinite && std::isfinite (buffer.getSample (c, n));
                ++run.blocksProcessed;
            }
        });
        // Set only after the watched loop returns, so the automation goes on through every one of
        // the blocks.
        audioDone = true;
    });

    // The audio thread is joined first because it is the one that ends the automation threads.
    audio.join();
    automationA.join();
    automationB.join();
    return run;
}
} // namespace

// Runs the check twice, stereo first and then mono, each on a fresh processor.
TEST (RealtimeSafety, BlocksAllocateLockAndCallNothingWhileOtherThreadsAutomate)
{
    for (const auto numChannels : { 2, 1 })
    {
        KRScorvaneAudioProcessor processor;
        const auto layout = numChannels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        // Asserted, so that a refused layout stops the case before prepareToPlay and the run.
        ASSERT_TRUE (processor.setBusesLayout (buses));
        // The prepared block size of 256 matches the blocks fed below. For example, 1500 blocks of
        // 256 samples is 384000 samples, 8 seconds at 48 kHz.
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

// Bound controllers are routed on the audio thread while a second thread acts as the message
// thread. The blocks must stay free of allocations, locks and calls even while they capture
// controllers for learning.
TEST (RealtimeSafety, BlocksCarryingControllersStaySafeWithMappingsInPlace)
{
    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& manager = processor.midiLearnManager;

    using scorvane::testing::learnMapping;
    // learnMapping takes the controller, then the channel, then the parameter ID: here controller
    // 7 on channel 1 drives "tone".
    learnMapping (manager, 7, 1, "tone");
    learnMapping (manager, 1, 1, "m1drive");
    learnMapping (manager, 74, 16, "focus");
    learnMapping (manager, 120, 3, "m4var");
    learnMapping (manager, 10, 2, "oversample");

    // Bound and unbound controllers, and messages that are not controllers at all.
    juce::MidiBuffer midi;
    // Eight rounds of events at samples 4i to 4i + 3, all inside the 256-sample block; i = 7 uses
    // samples 28 to 31.
    for (int i = 0; i < 8; ++i)
    {
        // Runs 3, 19, …, 115, so 127 - value runs 124 down to 12; every value is a valid 7-bit
        // controller value.
        const auto value = 16 * i + 3;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, value), 4 * i);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127 - value), 4 * i);
        midi.addEvent (juce::MidiMessage::controllerEvent (16, 74, value), 4 * i + 1);
        midi.addEvent (juce::MidiMessage::controllerEvent (3, 120, value), 4 * i + 2);
        // Controller 7 on channel 5 is unbound, because "tone" was learned on channel 1.
        midi.addEvent (juce::MidiMessage::controllerEvent (5, 7, value), 4 * i + 2);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i, (juce::uint8) 100), 4 * i + 3);
    }
    // The single oversample binding, on channel 2, fires at sample 200.
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 10, 100), 200);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 201);

    // Stands in for the message thread: drains the queue as the timer does and now and then
    // starts learning, so that blocks also capture.
    std::atomic<bool> audioDone { false };
    // Only read after the message thread is joined.
    int captures = 0;
    manager.onLearnStateChanged = [&] { captures += manager.learnState == LearnState::ccCaptured ? 1 : 0; };
    std::thread messageThread ([&]
    {
        // In each 40 ticks, learning starts at tick 0 and is cancelled at tick 20. With the 1 ms
        // sleep, the blocks see a listening manager about half the time.
        for (int tick = 0; ! audioDone.load(); ++tick)
        {
            manager.timerCallback();
            if (tick % 40 == 0)
                manager.beginLearning();
            else if (tick % 40 == 20)
                manager.cancelLearning();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const auto run = runWatchedAudio (processor, 2, 256, 1500, midi);
    // This flag is this test's own and stops the message thread; runWatchedAudio uses a separate
    // flag for its automation threads.
    audioDone = true;
    messageThread.join();

    EXPECT_EQ (run.blocksProcessed, 1500);
    EXPECT_TRUE (run.allFinite);
    EXPECT_EQ (run.violations.allocations, 0);
    EXPECT_EQ (run.violations.lockAttempts, 0);
    if (scorvane::testing::canWatchSystemCalls())
    {
        EXPECT_TRUE (run.systemCallsForbidden);
        EXPECT_EQ (run.violations.systemCalls, 0);
    }
    // Shows that the capture path really ran inside the watched blocks rather than being skipped.
    EXPECT_GT (captures, 0) << "blocks captured controllers while learning";

    // The same blocks did queue values for the bound parameters.
    manager.cancelLearning();
    manager.timerCallback();
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    processor.processBlock (buffer, midi);
    // Each round queues four bound events: tone, m1drive, focus and m4var. Controller 7 on channel
    // 5 and the note-ons queue nothing, and the oversample event adds one. So 8 × 4 + 1 = 33, and
    // the pitch wheel adds none.
    EXPECT_EQ (internals (manager).pendingFifo.getNumReady(), 8 * 4 + 1);
}

// The guard's own check: an allocation and a lock inside watched work must be counted.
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
        // The lock is checked only where system calls are watched; elsewhere an uncontended lock
        // may not be seen.
        EXPECT_GE (violations.lockAttempts, 1);
    }

    if (scorvane::testing::canWatchSystemCalls())
    {
        // Outside the watched work the thread must still be able to wait in the kernel, as the C
        // library does when the thread ends while another thread holds one of its locks.
        std::mutex held;
        // Held by the main thread, so the worker's later lock has to wait until it is released.
        held.lock();
        std::atomic<bool> aboutToWait { false };
        RealtimeViolations onForbiddenThread;
        pid_t processIdAfterWatching = 0;

        std::thread thread ([&]
        {
            scorvane::testing::forbidSystemCallsOnThisThread();
            // Exactly one system call is expected here: the getpid made inside the watched work.
            onForbiddenThread = scorvane::testing::watchThisThread ([] { (void) ::getpid(); });

            // Set just before the worker blocks on the held mutex.
            aboutToWait = true;
            const std::lock_guard<std::mutex> lock (held);
            processIdAfterWatching = ::getpid();
        });

        // Spin until the worker is about to lock, then give it 20 ms to block before the mutex is
        // released.
        while (! aboutToWait.load())
            std::this_thread::yield();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        held.unlock();
        thread.join();

        EXPECT_EQ (onForbiddenThread.systemCalls, 1);
        // A getpid after watching must still work on the forbidden thread and return this
        // process's id.
        EXPECT_EQ (processIdAfterWatching, ::getpid());
    }
}

// Each parameter change made on a host-like audio thread must allocate nothing and lock no more
// than the framework does by itself.
TEST (RealtimeSafety, RoutingAParameterChangeAllocatesLocksAndCallsNothingOfItsOwn)
{
    // VST3 hosts deliver automation on their audio thread, where the routing then runs. The
    // framework's change notification takes a listener lock of its own; a change of the one
    // parameter that is not routed shows what the framework does by itself.
    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::vector<RealtimeViolations> changes;
    RealtimeViolations frameworkOnly;
    bool systemCallsForbidden = false;
    changes.reserve (100);

    std::thread hostAudioThread ([&]
    {
        systemCallsForbidden = scorvane::testing::forbidSystemCallsOnThisThread();
        // Per the comment above, the preset index is the one parameter that is not routed. Its
        // change measures the framework's own locks, the baseline for all the others.
        auto* unrouted = processor.apvts.getParameter (ScorvaneParams::presetIndexID);
        frameworkOnly = scorvane::testing::watchThisThread ([&] { unrouted->setValueNotifyingHost (0.5f); });

        // Each parameter goes to 0.9 and then 0.1, so it moves at least once, whatever its
        // starting value.
        for (auto* parameter : processor.getParameters())
            for (const auto value : { 0.9f, 0.1f })
                changes.push_back (scorvane::testing::watchThisThread ([&] { parameter->setValueNotifyingHost (value); }));
    });
    hostAudioThread.join();

    // Two entries per parameter; the assert stops the test before the index arithmetic below can
    // run past the end.
    ASSERT_EQ (changes.size(), 2u * (size_t) processor.getParameters().size());
    EXPECT_EQ (frameworkOnly.allocations, 0);
    for (size_t i = 0; i < changes.size(); ++i)
    {
        // Entries 2k and 2k + 1 belong to parameter k, so i / 2 finds the parameter for a failure
        // message.
        const auto* parameter = processor.getParameters()[(int) (i / 2)];
        const auto& violations = changes[i];
        EXPECT_EQ (violations.allocations, 0) << parameter->getName (100);
        // Equal to the baseline, not zero. Any lock beyond the framework's own would belong to the
        // routing.
        EXPECT_EQ (violations.lockAttempts, frameworkOnly.lockAttempts) << parameter->getName (100);
        if (scorvane::testing::canWatchSystemCalls())
        {
            EXPECT_TRUE (systemCallsForbidden);
            EXPECT_EQ (violations.systemCalls, 0) << parameter->getName (100);
        }
    }
}
