/*
 * Checks ScorvaneEngine's setup and per-block behaviour through the internals accessor: its state
 * before prepare, what prepare derives from the sample rate, when a latency change is reported,
 * how setters clamp, how the shelf filters follow tone and focus, DC removal, and empty buffers.
 * The two helpers compute expected values with the same JUCE classes the engine state is compared
 * against: a filter's magnitude in dB and the rounded latency of a reference oversampler. Each
 * test builds its own engine, so no state carries over between tests.
 */
#include "engine/ScorvaneEngine.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <cmath>

using scorvane::testing::internals;

namespace
{
// Gain of the biquad at one frequency, in dB; the -200 dB floor turns a zero gain into a finite
// number instead of minus infinity.
double magnitudeDb (const juce::dsp::IIR::Coefficients<float>& coefficients, double hertz, double rate)
{
    return juce::Decibels::gainToDecibels (coefficients.getMagnitudeForFrequency (hertz, rate), -200.0);
}

// Latency in whole samples of a two-channel half-band polyphase IIR oversampler with the given
// number of 2x stages: one stage for 2x, two for 4x. The true flag asks for maximum quality and
// the false flag allows a fractional latency, which is why the result is rounded.
double roundedLatency (int stages)
{
    juce::dsp::Oversampling<float> oversampler (2, (size_t) stages,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (512);
    return std::nearbyint (oversampler.getLatencyInSamples());
}
} // namespace

TEST (EngineChain, DefaultsBeforePrepare)
{
    ScorvaneEngine engine;
    EXPECT_EQ (engine.getLatencySamples(), 0);
    // With no oversample call made, the factor already reads 2, so 2x is the starting choice.
    EXPECT_EQ (internals (engine).oversamplingFactor.load(), 2);
    EXPECT_FLOAT_EQ (internals (engine).dcBlockerCoefficient, 0.9995f);

    int latencyReports = 0;
    engine.onLatencyChanged = [&] { ++latencyReports; };
    // Choice 0 maps to factor 1, but an engine that was never prepared reports no latency change.
    engine.setOversample (0);
    EXPECT_EQ (internals (engine).oversamplingFactor.load(), 1);
    EXPECT_EQ (latencyReports, 0);

    // Not prepared: applying the tone leaves the shelves' coefficients as constructed.
    engine.setTone (100.0f);
    engine.applyTone();
    const auto* raw = internals (engine).toneHighShelf->getRawCoefficients();
    for (int i = 0; i < internals (engine).toneHighShelf->coefficients.size(); ++i)
        EXPECT_EQ (raw[i], 0.0f);
}

TEST (EngineChain, PrepareSetsDcPoleAndModuleRate)
{
    ScorvaneEngine engine;
    engine.prepare (48000.0, 512, 2);

    // The DC blocker pole is 1 - 2π·10/rate, a one-pole high-pass near 10 Hz; at 48 kHz that is 1
    // - 0.001309 = 0.998691.
    EXPECT_FLOAT_EQ (internals (engine).dcBlockerCoefficient, (float) (1.0 - 2.0 * juce::MathConstants<double>::pi * 10.0 / 48000.0));
    EXPECT_NEAR (internals (engine).dcBlockerCoefficient, 0.998691f, 1e-6f);
    // Modules run at the host rate times the factor: 48000 × 2 = 96000 under the default 2x.
    for (auto& module : internals (engine).modules)
        EXPECT_DOUBLE_EQ (internals (module).sampleRate.load(), 96000.0);
    EXPECT_EQ (engine.getLatencySamples(), (int) roundedLatency (1));
}

TEST (EngineChain, OversampleChoicesReportLatencyOnlyOnChange)
{
    ScorvaneEngine engine;
    std::vector<int> reported;
    engine.onLatencyChanged = [&] { reported.push_back (engine.getLatencySamples()); };
    engine.prepare (48000.0, 512, 2);

    // Choice 1 first matches the default 2x, so it reports nothing; 0, 1 and 2 then each report,
    // giving three entries. The callback reads getLatencySamples, so the new figure must already
    // be stored when the callback fires.
    for (auto choice : { 1, 0, 1, 2 })
        engine.setOversample (choice);

    const std::vector<int> expected { 0, (int) roundedLatency (1), (int) roundedLatency (2) };
    EXPECT_EQ (reported, expected);

    // Out-of-range choices clamp: -3 gives factor 1 and 5 gives factor 4.
    engine.setOversample (-3);
    EXPECT_EQ (internals (engine).oversamplingFactor.load(), 1);
    engine.setOversample (5);
    EXPECT_EQ (internals (engine).oversamplingFactor.load(), 4);
}

TEST (EngineChain, SettersClampToTheirRanges)
{
    using Stored = std::atomic<float>& (*) (ScorvaneEngine&);
    // Each accessor returns the atomic that one setter writes, so a single table can pair every
    // setter with its storage.
    const Stored lowCut = [] (ScorvaneEngine& e) -> std::atomic<float>& { return internals (e).lowCutHz; };
    const Stored highCut = [] (ScorvaneEngine& e) -> std::atomic<float>& { return internals (e).highCutHz; };
    const Stored tone = [] (ScorvaneEngine& e) -> std::atomic<float>& { return internals (e).tonePercent; };
    const Stored focus = [] (ScorvaneEngine& e) -> std::atomic<float>& { return internals (e).focusPercent; };

    struct Case { void (ScorvaneEngine::*setter) (float); float input; Stored stored; float expected; };
    const Case cases[] = {
        { &ScorvaneEngine::setLowCut, 5.0f, lowCut, 20.0f },
        { &ScorvaneEngine::setLowCut, 5000.0f, lowCut, 2000.0f },
        { &ScorvaneEngine::setHighCut, 500.0f, highCut, 1000.0f },
        { &ScorvaneEngine::setHighCut, 30000.0f, highCut, 20000.0f },
        { &ScorvaneEngine::setTone, 150.0f, tone, 100.0f },
        { &ScorvaneEngine::setTone, -150.0f, tone, -100.0f },
        { &ScorvaneEngine::setFocus, -10.0f, focus, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh engine for each case, so a value left by an earlier case cannot hide a missing
        // clamp.
        ScorvaneEngine engine;
        (engine.*c.setter) (c.input);
        EXPECT_EQ (c.stored (engine).load(), c.expected) << "input " << c.input;
    }
}

TEST (EngineChain, ShelvesFollowToneAndFocus)
{
    ScorvaneEngine engine;
    engine.setTone (100.0f);
    engine.setFocus (100.0f);
    // Values set before prepare are built into the shelves by prepare: tone 100 gives -6 dB at 20
    // Hz and +6 dB at 20 kHz, and focus 100 lifts only the top by 6 dB.
    engine.prepare (48000.0, 512, 2);

    EXPECT_NEAR (magnitudeDb (*internals (engine).toneLowShelf, 20.0, 48000.0), -6.0, 0.05);
    EXPECT_NEAR (magnitudeDb (*internals (engine).toneHighShelf, 20000.0, 48000.0), 6.0, 0.1);
    EXPECT_NEAR (magnitudeDb (*internals (engine).focusShelf, 20000.0, 48000.0), 6.0, 0.1);
    EXPECT_NEAR (magnitudeDb (*internals (engine).focusShelf, 20.0, 48000.0), 0.0, 0.01);

    // A tone change is applied at the next block start, not by the setter.
    engine.setTone (0.0f);
    EXPECT_NEAR (magnitudeDb (*internals (engine).toneHighShelf, 20000.0, 48000.0), 6.0, 0.1);
    // A zero-length block is enough to run the block-start step that applies a pending tone.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty);
    EXPECT_NEAR (magnitudeDb (*internals (engine).toneHighShelf, 20000.0, 48000.0), 0.0, 1e-4);
    EXPECT_NEAR (magnitudeDb (*internals (engine).toneLowShelf, 20.0, 48000.0), 0.0, 1e-4);
}

TEST (EngineChain, ConstantOffsetIsRemovedAndMonoLeavesSecondDcStateAlone)
{
    ScorvaneEngine engine;
    engine.prepare (48000.0, 480, 1);

    juce::AudioBuffer<float> buffer (1, 480);
    // 200 blocks of 480 samples at 48 kHz; a constant 0.5 must fall below 1e-3 through the roughly
    // 10 Hz high-pass.
    for (int block = 0; block < 200; ++block) // two seconds
    {
        std::fill (buffer.getWritePointer (0), buffer.getWritePointer (0) + 480, 0.5f);
        engine.process (buffer);
    }

    EXPECT_LT (buffer.getMagnitude (0, 0, 480), 1e-3f);
    // Prepared for one channel, the second channel's DC state is never touched.
    EXPECT_EQ (internals (engine).dcPreviousInput[1], 0.0f);
    EXPECT_EQ (internals (engine).dcPreviousOutput[1], 0.0f);
}

TEST (EngineChain, EmptyBlocksAreHarmless)
{
    ScorvaneEngine engine;
    engine.prepare (44100.0, 64, 2);

    // Neither a zero-sample buffer nor a zero-channel buffer may move channel 0's DC state off
    // zero.
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    engine.process (noSamples);
    engine.process (noChannels);
    EXPECT_EQ (internals (engine).dcPreviousInput[0], 0.0f);
    EXPECT_EQ (internals (engine).dcPreviousOutput[0], 0.0f);
}
