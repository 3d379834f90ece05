/*
 * Checks the plugin processor's answers to a host, its bus layouts, how parameter changes reach
 * the engine across prepare and release, how the output meters latch, and how the spectrum
 * analyzer's FIFO hands blocks over. Each test sets parameters in their own units through the
 * host-notifying path, then reads the engine's atomic settings through the internals accessors.
 * The routing tests rely on an order: values reach the engine only once prepareToPlay has run, and
 * stop reaching it after releaseResources. The meter tests take peak and clip by exchange, as the
 * window's display tick does, so each read also clears what it read.
 */
#include "processor/OutputMeters.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using scorvane::testing::engineInternals;
using scorvane::testing::internals;

namespace
{
// Converts the plain value (dB, Hz, percent or choice index) to the parameter's 0 to 1 range
// before sending it, so callers pass values as the user sees them. The routing tests depend on the
// host notification to see the engine's settings change.
void setParameter (KRScorvaneAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Fills every channel with the same value; with zero samples it gives the empty block that the
// meter test latches.
juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}
} // namespace

// Pins the parameter count at 42, so adding or removing a parameter must update this line.
TEST (Processor, HostFacingAnswers)
{
    KRScorvaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Scorvane Ondrel");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default") << "hosts list the one program by name";
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getParameters().size(), 42);
}

// Only a matching mono or stereo pair is accepted; mismatched, disabled or 5.1 layouts are
// rejected.
TEST (Processor, BusLayouts)
{
    KRScorvaneAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled();

    struct Case { juce::AudioChannelSet in, out; bool supported; };
    const Case cases[] = {
        { stereo, stereo, true }, { mono, mono, true }, { mono, stereo, false }, { stereo, mono, false },
        { stereo, none, false }, { none, stereo, false }, { juce::AudioChannelSet::create5point1(),
                                                           juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// A fresh processor for each layout, so the engine's channel count comes from that layout's
// prepare alone; the latency reported to the host must equal the engine's.
TEST (Processor, PreparesTheEngineForTheInputChannelCount)
{
    for (const auto& [layout, expectedChannels] : { std::pair { juce::AudioChannelSet::mono(), 1 },
                                                    std::pair { juce::AudioChannelSet::stereo(), 2 } })
    {
        KRScorvaneAudioProcessor processor;
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (processor.setBusesLayout (buses));
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (engineInternals (processor).numChannels, expectedChannels);
        EXPECT_EQ (processor.getLatencySamples(), internals (processor).engine.getLatencySamples());
    }
}

// Before prepare, the drive target keeps its unity value of 1.0. Prepare pushes the current 12 dB
// (gain about 3.981). After release a change to 6 dB is ignored, and the next prepare picks it up
// (gain about 1.995).
TEST (Processor, RoutingWaitsForPrepareAndStopsAfterRelease)
{
    KRScorvaneAudioProcessor processor;
    auto& drive = engineInternals (processor).moduleSettings[0].driveTarget;

    setParameter (processor, "m1drive", 12.0f);
    EXPECT_EQ (drive.load(), 1.0f);

    processor.prepareToPlay (48000.0, 256);
    EXPECT_NEAR (drive.load(), juce::Decibels::decibelsToGain (12.0f), 1e-5f);

    processor.releaseResources();
    setParameter (processor, "m1drive", 6.0f);
    EXPECT_NEAR (drive.load(), juce::Decibels::decibelsToGain (12.0f), 1e-5f);

    processor.prepareToPlay (48000.0, 256);
    EXPECT_NEAR (drive.load(), juce::Decibels::decibelsToGain (6.0f), 1e-5f);
}

TEST (Processor, RoutingReachesEachEngineSetting)
{
    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& engine = internals (processor).engine;

    // The low edge is moved, the high edge is set, then the low edge is moved again: moving one
    // edge must leave the other edge's value in place.
    setParameter (processor, "m2lo", 200.0f);
    setParameter (processor, "m2hi", 5000.0f);
    setParameter (processor, "m2lo", 300.0f);
    EXPECT_NEAR (internals (engine).module (1).bandLowHz.load(), 300.0f, 0.01f);
    EXPECT_NEAR (internals (engine).module (1).bandHighHz.load(), 5000.0f, 0.5f);
    setParameter (processor, "m2hi", 4000.0f);
    EXPECT_NEAR (internals (engine).module (1).bandLowHz.load(), 300.0f, 0.01f);
    EXPECT_NEAR (internals (engine).module (1).bandHighHz.load(), 4000.0f, 0.5f);

    // Choice index 2 arrives as a factor of 4, and the host's latency follows the engine's new
    // latency at once.
    setParameter (processor, "oversample", 2.0f);
    EXPECT_EQ (internals (engine).oversamplingFactor.load(), 4);
    EXPECT_EQ (processor.getLatencySamples(), engine.getLatencySamples());

    setParameter (processor, "m3var", 5.0f);
    EXPECT_EQ (internals (engine).moduleSettings[2].variantSetting.load(), 5);

    // 50 percent mix arrives as 0.5; -6 dB out arrives as a gain of about 0.501.
    setParameter (processor, "m4mix", 50.0f);
    EXPECT_NEAR (internals (engine).moduleSettings[3].mixTarget.load(), 0.5f, 1e-6f);
    setParameter (processor, "m5out", -6.0f);
    EXPECT_NEAR (internals (engine).moduleSettings[4].outTarget.load(), juce::Decibels::decibelsToGain (-6.0f), 1e-6f);

    setParameter (processor, "lowCut", 200.0f);
    setParameter (processor, "highCut", 5000.0f);
    setParameter (processor, "tone", -40.0f);
    setParameter (processor, "focus", 30.0f);
    EXPECT_NEAR (internals (engine).lowCutHz.load(), 200.0f, 0.01f);
    EXPECT_NEAR (internals (engine).highCutHz.load(), 5000.0f, 0.5f);
    EXPECT_NEAR (internals (engine).tonePercent.load(), -40.0f, 1e-4f);
    EXPECT_NEAR (internals (engine).focusPercent.load(), 30.0f, 1e-4f);

    // The preset index is carried in the state only; the engine never hears of it.
    internals (engine).tonePending = false;
    setParameter (processor, "currentPresetIndex", 17.0f);
    EXPECT_FALSE (internals (engine).tonePending.load());
}

TEST (Processor, BlocksBeforePreparePassUnchangedAndBlocksAfterReleaseRunAsBefore)
{
    juce::AudioBuffer<float> noise (2, 1500);
    // A fixed seed makes the noise repeatable; samples lie in [-0.5, 0.5).
    juce::Random random (5);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < noise.getNumSamples(); ++n)
            noise.setSample (c, n, random.nextFloat() - 0.5f);

    // A host or validator that processes before preparing gets its audio back.
    KRScorvaneAudioProcessor early;
    // Full mix, so the output would differ from the input if the unprepared processor ran its
    // engine.
    setParameter (early, "m1mix", 100.0f);
    auto block = noise;
    juce::MidiBuffer midi;
    early.processBlock (block, midi);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < block.getNumSamples(); ++n)
            ASSERT_EQ (block.getSample (c, n), noise.getSample (c, n));

    // Released, the engine keeps its preparation: blocks come out as if it never was.
    KRScorvaneAudioProcessor released, playing;
    // Both processors get identical settings and preparation, so after one is released the two
    // outputs must match bit for bit.
    for (auto* processor : { &released, &playing })
    {
        setParameter (*processor, "m1mix", 100.0f);
        setParameter (*processor, "m1drive", 18.0f);
        processor->prepareToPlay (48000.0, 512);
    }
    released.releaseResources();

    auto fromReleased = noise, fromPlaying = noise;
    released.processBlock (fromReleased, midi);
    playing.processBlock (fromPlaying, midi);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < noise.getNumSamples(); ++n)
            ASSERT_EQ (fromReleased.getSample (c, n), fromPlaying.getSample (c, n));
}

TEST (OutputMeters, ClipAndPeakStayLatchedUntilTheWindowTakesThem)
{
    std::atomic<float> peakHold { 0.0f };
    std::atomic<bool> clipDetected { false };
    using scorvane::latchOutputMeters;

    // A clip stays latched through clean blocks until taken; 0.999 is the first value that clips.
    latchOutputMeters (constantBlock (2, 16, 0.999f), peakHold, clipDetected);
    latchOutputMeters (constantBlock (2, 16, 0.1f), peakHold, clipDetected);
    // An empty block must not clear the latched clip.
    latchOutputMeters (constantBlock (2, 0, 0.0f), peakHold, clipDetected);
    EXPECT_TRUE (clipDetected.exchange (false));
    // The clip was taken just above; a value one float below 0.999 must not latch again.
    latchOutputMeters (constantBlock (2, 16, std::nextafter (0.999f, 0.0f)), peakHold, clipDetected);
    EXPECT_FALSE (clipDetected.exchange (false));

    // One clipped sample in a long block is enough, in either of the first two channels.
    for (const auto channel : { 0, 1 })
    {
        auto block = constantBlock (2, 4096, 0.2f);
        block.setSample (channel, 4000, -1.5f);
        latchOutputMeters (block, peakHold, clipDetected);
        EXPECT_TRUE (clipDetected.exchange (false)) << channel;
    }

    // The peak holds the loudest block since it was taken, limited to 1.
    struct Case
    {
        std::vector<float> blockPeaks;
        float held;
    };
    // Each case lists block peaks and the expected hold: the largest peak, clamped to 1 (2.0 gives
    // 1.0), and 0 when no block ran.
    const Case cases[] = { { { 0.5f, 0.2f, 0.0f }, 0.5f }, { { 0.2f, 0.7f }, 0.7f }, { { 2.0f, 0.1f }, 1.0f }, { {}, 0.0f } };
    for (const auto& c : cases)
    {
        // Reset per case; the exchange on the check line also clears it for the next case.
        peakHold = 0.0f;
        for (const auto blockPeak : c.blockPeaks)
            latchOutputMeters (constantBlock (2, 32, blockPeak), peakHold, clipDetected);
        EXPECT_FLOAT_EQ (peakHold.exchange (0.0f), c.held) << c.blockPeaks.size() << " blocks";
    }

    // Only channels 0 and 1 are metered.
    auto wide = constantBlock (3, 8, 0.0f);
    wide.setSample (2, 0, 1.0f);
    clipDetected = false;
    latchOutputMeters (wide, peakHold, clipDetected);
    EXPECT_EQ (peakHold.load(), 0.0f);
    EXPECT_FALSE (clipDetected.load());
}

TEST (OutputMetersConcurrency, WhatTheAudioThreadLatchesReachesAWindowTakingItMeanwhile)
{
    // Quiet blocks with one loud, clipping block among them, latched while another thread keeps
    // taking the meters as the window's display tick does.
    std::atomic<float> peakHold { 0.0f };
    std::atomic<bool> clipDetected { false };
    std::atomic<bool> audioDone { false };
    // One block of 1.0 (at or above the 0.999 clip value) among quiet blocks of 0.25, so the
    // loudest taken value can only come from that block.
    constexpr int numBlocks = 20000, loudBlock = 12345;

    float loudestTaken = 0.0f;
    int clipsTaken = 0;
    std::thread window ([&]
    {
        const auto take = [&]
        {
            loudestTaken = juce::jmax (loudestTaken, peakHold.exchange (0.0f));
            clipsTaken += clipDetected.exchange (false) ? 1 : 0;
        };
        while (! audioDone.load())
            take();
        // A last take after the audio thread stops picks up anything latched after the loop's
        // final read.
        take();
    });

    const auto quiet = constantBlock (2, 32, 0.25f);
    const auto loud = constantBlock (2, 32, 1.0f);
    for (int block = 0; block < numBlocks; ++block)
        scorvane::latchOutputMeters (block == loudBlock ? loud : quiet, peakHold, clipDetected);
    audioDone = true;
    window.join();

    // Exactly one clip and a peak of 1.0 show that nothing latched was lost or counted twice
    // between a store and an exchange.
    EXPECT_EQ (loudestTaken, 1.0f);
    EXPECT_EQ (clipsTaken, 1);
}

TEST (SpectrumAnalyzerFeed, HandsOverAFullFifoOnTheNextSample)
{
    SpectrumAnalyzer analyzer;
    for (int n = 1; n <= 2048; ++n)
        analyzer.pushSample ((float) n);
    // 2048 samples fill the FIFO, but the handover waits for the next sample.
    EXPECT_FALSE (analyzer.nextFFTBlockReady.load());

    analyzer.pushSample (2049.0f);
    ASSERT_TRUE (analyzer.nextFFTBlockReady.load());
    // fftData holds 4096 values: the 2048 FIFO samples first, then zeros in the second half.
    EXPECT_EQ (analyzer.fftData[0], 1.0f);
    EXPECT_EQ (analyzer.fftData[2047], 2048.0f);
    EXPECT_EQ (analyzer.fftData[2048], 0.0f);
    EXPECT_EQ (analyzer.fftData[4095], 0.0f);
    // The sample that triggered the handover starts the next round at index 0.
    EXPECT_EQ (analyzer.fifo[0], 2049.0f);
    EXPECT_EQ (analyzer.fifoIndex, 1);

    // Unconsumed: the next full round is dropped and the handed-over block stays.
    for (int n = 0; n < 2048; ++n)
        analyzer.pushSample (-1.0f);
    EXPECT_EQ (analyzer.fftData[0], 1.0f);
    EXPECT_EQ (analyzer.fifoIndex, 1);
}

TEST (SpectrumAnalyzerFeed, StereoIsAveragedAndMonoPassesUnscaled)
{
    // 2049 samples, so one block is handed over; the channel average (0.5 + -0.25) / 2 gives
    // 0.125.
    juce::AudioBuffer<float> stereo (2, 2049);
    juce::FloatVectorOperations::fill (stereo.getWritePointer (0), 0.5f, 2049);
    juce::FloatVectorOperations::fill (stereo.getWritePointer (1), -0.25f, 2049);
    SpectrumAnalyzer fromStereo;
    fromStereo.pushMonoMix (stereo);
    EXPECT_EQ (fromStereo.fftData[100], 0.125f);

    SpectrumAnalyzer fromMono;
    // A single channel is passed through without the halving used for two channels.
    fromMono.pushMonoMix (constantBlock (1, 2049, 0.3f));
    EXPECT_EQ (fromMono.fftData[100], 0.3f);
}
