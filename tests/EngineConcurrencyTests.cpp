/*
 * Stress tests that call every engine setter from two threads while blocks are processed, or while
 * prepare is called again and again, and then check that nothing set was lost. callSettersUntil
 * writes random values until a shared flag stops it. expectTheNextBlockRunsWithTheStoredSettings
 * then runs one block and compares each module's rate, variant and smoothing targets, the
 * high-shelf coefficients, the pending flags and the latency against the values the engine last
 * stored. The setters must be stopped and joined before that check, so the stored values no longer
 * change.
 */
#include "engine/ScorvaneEngine.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using scorvane::testing::internals;

namespace
{
// Calls every engine setter with random values until told to stop.
void callSettersUntil (const std::atomic<bool>& stop, ScorvaneEngine& engine, juce::int64 seed)
{
    // A fixed seed gives each thread a repeatable sequence of values, although how the two threads
    // interleave still varies from run to run.
    juce::Random random (seed);
    while (! stop.load())
    {
        const auto module = random.nextInt (ScorvaneEngine::numModules);
        // Ten cases: nine engine setters plus a direct setBand call on one module. Some ranges run
        // past the clamps, for example low cut up to 2020 Hz, so clamped values are raced too.
        switch (random.nextInt (10))
        {
            case 0: engine.setLowCut (20.0f + 2000.0f * random.nextFloat()); break;
            case 1: engine.setHighCut (1000.0f + 19000.0f * random.nextFloat()); break;
            case 2: engine.setTone (200.0f * random.nextFloat() - 100.0f); break;
            case 3: engine.setFocus (100.0f * random.nextFloat()); break;
            case 4: engine.setOversample (random.nextInt (3)); break;
            case 5: engine.setModuleDrive (module, 24.0f * random.nextFloat()); break;
            case 6: engine.setModuleMix (module, 100.0f * random.nextFloat()); break;
            case 7: engine.setModuleOut (module, 48.0f * random.nextFloat() - 24.0f); break;
            case 8: engine.setModuleVariant (module, random.nextInt (6)); break;
            // Setting the band on the module itself leaves its bandPending flag for the next block
            // to consume.
            default: internals (engine).modules[(size_t) module].setBand (20.0f + 2000.0f * random.nextFloat(),
                                                             2000.0f + 18000.0f * random.nextFloat());
        }
    }
}

// The block after the last setter call runs with exactly what the setters stored last, and the
// latency figure belongs to the factor in force.
void expectTheNextBlockRunsWithTheStoredSettings (ScorvaneEngine& engine, juce::AudioBuffer<float>& buffer)
{
    // One block must consume every pending flag and copy every stored setting into the modules.
    engine.process (buffer);

    const auto rate = internals (engine).sampleRate;
    const auto factor = internals (engine).oversamplingFactor.load();
    for (size_t i = 0; i < internals (engine).modules.size(); ++i)
    {
        const auto& module = internals (engine).modules[i];
        const auto& settings = internals (engine).moduleSettings[i];
        // Each module's rate must match the factor in force after the block: the engine rate times
        // that factor.
        EXPECT_DOUBLE_EQ (internals (module).sampleRate.load(), rate * factor) << "module " << i;
        EXPECT_EQ (internals (module).variant, settings.variantSetting.load()) << "module " << i;
        EXPECT_EQ (internals (module).driveGain.getTargetValue(), settings.driveTarget.load()) << "module " << i;
        EXPECT_EQ (internals (module).mixAmount.getTargetValue(), settings.mixTarget.load()) << "module " << i;
        EXPECT_EQ (internals (module).outGain.getTargetValue(), settings.outTarget.load()) << "module " << i;
        EXPECT_FALSE (internals (module).bandPending.load()) << "module " << i;
    }

    // The tilt is tone/100 × 6 dB, so tone 50 gives a 3 dB high shelf at 700 Hz with Q 0.707.
    const auto tiltDb = internals (engine).tonePercent.load() / 100.0f * 6.0f;
    const auto expectedHighShelf = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        rate, 700.0f, 0.707f, juce::Decibels::decibelsToGain (tiltDb));
    // ArrayCoefficients holds b0, b1, b2, a0, a1, a2, while the filter's coefficients are divided
    // by a0, so raw[0] is compared with b0/a0.
    EXPECT_FLOAT_EQ (internals (engine).toneHighShelf->getRawCoefficients()[0], expectedHighShelf[0] / expectedHighShelf[3]);
    EXPECT_FALSE (internals (engine).cutFiltersPending.load() || internals (engine).tonePending.load() || internals (engine).focusPending.load()
                  || internals (engine).factorPending.load());

    auto expectedLatency = 0;
    // Factor 1 runs without an oversampler, so the expected latency stays 0.
    if (factor > 1)
    {
        // Factor 4 takes two 2x stages and factor 2 one, the same mapping roundedLatency uses in
        // the chain tests.
        juce::dsp::Oversampling<float> oversampler (1, factor == 4 ? 2 : 1,
                                                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversampler.initProcessing (64);
        expectedLatency = (int) std::nearbyint (oversampler.getLatencyInSamples());
    }
    EXPECT_EQ (engine.getLatencySamples(), expectedLatency) << "factor " << factor;
}
} // namespace

TEST (EngineConcurrency, SettersOnTwoThreadsDuringPlaybackLoseNothing)
{
    ScorvaneEngine engine;
    engine.prepare (48000.0, 128, 2);

    std::atomic<bool> stop { false };
    // Two setter threads with different seeds race each other as well as the processing loop
    // below.
    std::thread setterA (callSettersUntil, std::cref (stop), std::ref (engine), 11);
    std::thread setterB (callSettersUntil, std::cref (stop), std::ref (engine), 12);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::Random random (3);
    bool allFinite = true;
    for (int block = 0; block < 3000; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 128; ++n)
                buffer.setSample (c, n, random.nextFloat() - 0.5f);

        engine.process (buffer);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 128; ++n)
                allFinite = allFinite && std::isfinite (buffer.getSample (c, n));
    }

    stop = true;
    setterA.join();
    setterB.join();
    EXPECT_TRUE (allFinite);

    // Both setters are joined above, so the values they stored last are final when this block
    // runs.
    expectTheNextBlockRunsWithTheStoredSettings (engine, buffer);
}

TEST (EngineConcurrency, SettersRacingPrepareLoseNothing)
{
    // A host may re-prepare while its automation or a state restore is still setting values.
    ScorvaneEngine engine;
    std::atomic<bool> stop { false };
    std::thread setterA (callSettersUntil, std::cref (stop), std::ref (engine), 21);
    std::thread setterB (callSettersUntil, std::cref (stop), std::ref (engine), 22);

    juce::Random random (4);
    // 150 prepares alternate 44.1 and 48 kHz, with block sizes from 64 to 511 samples and 1 or 2
    // channels, all while the setters run.
    for (int round = 0; round < 150; ++round)
        engine.prepare (round % 2 == 0 ? 44100.0 : 48000.0, 64 + random.nextInt (448), 1 + random.nextInt (2));

    stop = true;
    setterA.join();
    setterB.join();

    // The buffer takes the channel count of whichever prepare ran last, so the check block matches
    // what the engine was prepared for.
    juce::AudioBuffer<float> buffer (internals (engine).numChannels, 64);
    buffer.clear();
    expectTheNextBlockRunsWithTheStoredSettings (engine, buffer);
}
