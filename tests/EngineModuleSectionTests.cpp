#include "engine/ScorvaneEngine.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using scorvane::testing::internals;

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 256;

// Host samples in one 20 ms ramp: the ramps are timed at the module rate, so in host time they
// take the same length whatever the factor.
constexpr double rampHostSamples = 0.02 * hostRate;

// A stereo block of a 440 Hz sine with some noise, so that every module's band has something in it.
juce::AudioBuffer<float> programmeBlock (int numSamples, double rate = hostRate)
{
    static juce::Random noise (5);
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (c, n, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * n / rate + c)
                                        + 0.1f * (noise.nextFloat() - 0.5f));
    return buffer;
}

void processProgramme (ScorvaneEngine& engine, int numSamples = blockSize)
{
    auto buffer = programmeBlock (numSamples, internals (engine).sampleRate);
    engine.process (buffer);
}

using ModuleSetter = void (ScorvaneEngine::*) (int, float);
using StoredTarget = std::atomic<float> ScorvaneEngine::ModuleSettings::*;
} // namespace

TEST (ModuleSection, SettersStoreLinearTargetsWithTheFloorAndClamps)
{
    const struct
    {
        const char* what;
        ModuleSetter setter;
        int module;
        float value;
        StoredTarget stored;
        float expected;
        bool raisesPending;
    } cases[] = {
        { "drive -100 dB is the floor", &ScorvaneEngine::setModuleDrive, 0, -100.0f, &ScorvaneEngine::ModuleSettings::driveTarget, 0.0f, true },
        { "drive below the floor", &ScorvaneEngine::setModuleDrive, 1, -250.0f, &ScorvaneEngine::ModuleSettings::driveTarget, 0.0f, true },
        { "drive just above the floor", &ScorvaneEngine::setModuleDrive, 2, -99.9f, &ScorvaneEngine::ModuleSettings::driveTarget, (float) std::pow (10.0, -99.9 / 20.0), true },
        { "drive 24 dB", &ScorvaneEngine::setModuleDrive, 3, 24.0f, &ScorvaneEngine::ModuleSettings::driveTarget, (float) std::pow (10.0, 24.0 / 20.0), true },
        { "drive 0 dB is the default", &ScorvaneEngine::setModuleDrive, 4, 0.0f, &ScorvaneEngine::ModuleSettings::driveTarget, 1.0f, false },
        { "out -100 dB is the floor", &ScorvaneEngine::setModuleOut, 5, -100.0f, &ScorvaneEngine::ModuleSettings::outTarget, 0.0f, true },
        { "out -24 dB", &ScorvaneEngine::setModuleOut, 0, -24.0f, &ScorvaneEngine::ModuleSettings::outTarget, (float) std::pow (10.0, -24.0 / 20.0), true },
        { "mix 250 % is full", &ScorvaneEngine::setModuleMix, 1, 250.0f, &ScorvaneEngine::ModuleSettings::mixTarget, 1.0f, true },
        { "mix 37.5 %", &ScorvaneEngine::setModuleMix, 2, 37.5f, &ScorvaneEngine::ModuleSettings::mixTarget, 0.375f, true },
        { "mix below 0 is the default 0", &ScorvaneEngine::setModuleMix, 3, -20.0f, &ScorvaneEngine::ModuleSettings::mixTarget, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScorvaneEngine engine;
        (engine.*c.setter) (c.module, c.value);

        const auto& settings = internals (engine).moduleSettings[(size_t) c.module];
        // The gain is 10^(dB/20) computed in single precision, so a few units in the last place.
        EXPECT_NEAR ((settings.*c.stored).load(), c.expected, 1.0e-5f * c.expected);
        EXPECT_EQ (settings.targetsPending.load(), c.raisesPending);

        for (size_t other = 0; other < internals (engine).moduleSettings.size(); ++other)
        {
            if (other != (size_t) c.module)
            {
                EXPECT_FALSE (internals (engine).moduleSettings[other].targetsPending.load()) << "module " << other;
            }
        }
    }

    // The tiny gain above the floor is not rounded away: -99.9 dB must not switch the band off.
    ScorvaneEngine engine;
    engine.setModuleDrive (0, -99.9f);
    EXPECT_GT (internals (engine).moduleSettings[0].driveTarget.load(), 0.0f);
}

TEST (ModuleSection, VariantsAreClampedToTheirFamily)
{
    const struct
    {
        int module, before, requested, expected;
    } cases[] = {
        { 2, 0, 9, 5 },  // Transformer has six types
        { 0, 2, -1, 0 }, // below 0 gives the first
        { 0, 0, 9, 3 },  // Tube: four
        { 1, 0, 9, 1 },  // Tape: two
        { 3, 0, 3, 2 },  // Soft Clip, Hard Clip and Foldback: three
        { 4, 0, 3, 2 },
        { 5, 1, 100, 2 },
        { 2, 0, 4, 4 },  // in range: taken as it is
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("module " + std::to_string (c.module) + ", type " + std::to_string (c.requested));
        ScorvaneEngine engine;
        auto& settings = internals (engine).moduleSettings[(size_t) c.module];
        engine.setModuleVariant (c.module, c.before);
        settings.variantPending = false;

        engine.setModuleVariant (c.module, c.requested);
        EXPECT_EQ (settings.variantSetting.load(), c.expected);
        EXPECT_TRUE (settings.variantPending.load());
    }
}

TEST (ModuleSection, TheSameSettingAgainRaisesNothing)
{
    ScorvaneEngine engine;
    engine.prepare (hostRate, blockSize, 2);

    engine.setModuleVariant (2, 4);
    engine.setModuleDrive (1, 6.0f);
    engine.setModuleMix (1, 50.0f);
    processProgramme (engine);
    ASSERT_EQ (internals (engine).module (2).variant, 4);
    ASSERT_FALSE (internals (engine).moduleSettings[2].variantPending.load());
    ASSERT_FALSE (internals (engine).moduleSettings[1].targetsPending.load());

    // Repeats, and requests that clamp to what is already stored, leave nothing for the next
    // block start: no table is taken up again, no ramp restarted.
    engine.setModuleVariant (2, 4);
    engine.setModuleDrive (1, 6.0f);
    engine.setModuleMix (1, 50.0f);
    engine.setModuleVariant (0, -1);
    engine.setModuleMix (0, -5.0f);
    engine.setModuleOut (0, 0.0f);

    for (size_t i = 0; i < internals (engine).moduleSettings.size(); ++i)
    {
        EXPECT_FALSE (internals (engine).moduleSettings[i].variantPending.load()) << "module " << i;
        EXPECT_FALSE (internals (engine).moduleSettings[i].targetsPending.load()) << "module " << i;
    }
}

TEST (ModuleSection, SettingsReachTheModuleOnlyAtTheNextBlockStart)
{
    ScorvaneEngine engine;
    engine.prepare (hostRate, blockSize, 2);
    processProgramme (engine);

    // Soft Clip: its "Cubic" and "Tanh" tables differ at x = -12 (the table's first value), where
    // the integral from 0 is 11.625 for the cubic and ln cosh 12 for tanh.
    constexpr int module = 3;
    constexpr int tableAtMinus12 = 0;
    auto& soft = internals (engine).modules[module];
    ASSERT_NEAR (internals (soft).ad1Lut[tableAtMinus12], 11.625f, 1.0e-3f);

    const auto splitterBefore = internals (soft).splitter;

    engine.setModuleDrive (module, 12.0f);
    engine.setModuleMix (module, 50.0f);
    engine.setModuleOut (module, -6.0f);
    engine.setModuleVariant (module, 2);
    soft.setBand (300.0f, 3000.0f);

    // Between blocks the setters have only stored: the module still runs as before.
    EXPECT_EQ (internals (soft).driveGain.getTargetValue(), 1.0f);
    EXPECT_EQ (internals (soft).mixAmount.getTargetValue(), 0.0f);
    EXPECT_EQ (internals (soft).outGain.getTargetValue(), 1.0f);
    EXPECT_EQ (internals (soft).variant, 0);
    EXPECT_NEAR (internals (soft).ad1Lut[tableAtMinus12], 11.625f, 1.0e-3f);
    EXPECT_TRUE (internals (soft).bandPending.load());
    EXPECT_EQ (internals (soft).splitter.lowEdge.g, splitterBefore.lowEdge.g);
    EXPECT_EQ (internals (soft).splitter.highEdge.g, splitterBefore.highEdge.g);

    processProgramme (engine);

    EXPECT_FLOAT_EQ (internals (soft).driveGain.getTargetValue(), juce::Decibels::decibelsToGain (12.0f));
    EXPECT_FLOAT_EQ (internals (soft).mixAmount.getTargetValue(), 0.5f);
    EXPECT_FLOAT_EQ (internals (soft).outGain.getTargetValue(), juce::Decibels::decibelsToGain (-6.0f));
    EXPECT_EQ (internals (soft).variant, 2);
    EXPECT_NEAR (internals (soft).ad1Lut[tableAtMinus12], (float) std::log (std::cosh (12.0)), 1.0e-3f);
    EXPECT_FALSE (internals (soft).bandPending.load());

    const auto expectedLow = scorvane::SvfTuning::forCutoff (300.0f, hostRate * 2);
    const auto expectedHigh = scorvane::SvfTuning::forCutoff (3000.0f, hostRate * 2);
    EXPECT_EQ (internals (soft).splitter.lowEdge.g, expectedLow.g);
    EXPECT_EQ (internals (soft).splitter.highEdge.g, expectedHigh.g);

    // The change is no re-preparation, which would have jumped to the target: the ramp began
    // at this block's first sample.
    EXPECT_NEAR (internals (soft).mixAmount.getCurrentValue(), 0.5 * blockSize / rampHostSamples, 1.0e-4);

    // The other modules saw none of it.
    for (size_t i = 0; i < internals (engine).modules.size(); ++i)
    {
        if (i != module)
        {
            EXPECT_EQ (internals (engine).module (i).mixAmount.getTargetValue(), 0.0f) << "module " << i;
        }
    }
}

TEST (ModuleSection, AFactorChangeRepreparesTheModulesAtTheNextBlockStart)
{
    // Module 0 measures the ramps; module 1 runs at full mix throughout, so its anti-aliasing
    // memory shows whether anything but the block start touched the modules.
    ScorvaneEngine engine;
    engine.prepare (hostRate, blockSize, 2);
    engine.setModuleMix (0, 100.0f);
    engine.setModuleMix (1, 100.0f);
    processProgramme (engine);
    processProgramme (engine);

    // Each step starts from the 2x of the one before or from another factor; the last repeats
    // the factor in force and must change nothing.
    const struct
    {
        int choice, factor;
    } steps[] = { { 2, 4 }, { 0, 1 }, { 1, 2 }, { 0, 1 }, { 2, 4 }, { 2, 4 } };

    float mix = 100.0f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE ("oversample choice " + std::to_string (step.choice));
        const auto rateBefore = internals (engine).module (0).sampleRate.load();
        const auto previousBefore = internals (engine).module (1).previousInput[0];
        ASSERT_NE (previousBefore, 0.0f);

        engine.setOversample (step.choice);

        // The setter leaves the modules to the audio thread.
        for (auto& module : internals (engine).modules)
            EXPECT_EQ (internals (module).sampleRate.load(), rateBefore);
        EXPECT_EQ (internals (engine).module (1).previousInput[0], previousBefore);

        processProgramme (engine);
        for (size_t i = 0; i < internals (engine).modules.size(); ++i)
            EXPECT_EQ (internals (engine).module (i).sampleRate.load(), hostRate * step.factor) << "module " << i;

        // A ramp started now must take its 20 ms of host time: it does only when the modules
        // run exactly as many samples per host sample as the rate they were prepared for.
        mix = 100.0f - mix;
        const auto start = internals (engine).module (0).mixAmount.getCurrentValue();
        engine.setModuleMix (0, mix);
        processProgramme (engine);
        const auto travelled = std::abs (internals (engine).module (0).mixAmount.getCurrentValue() - start);
        EXPECT_NEAR (travelled, blockSize / rampHostSamples, 1.0e-4);

        // Let the ramp finish, so the next step starts settled.
        for (int i = 0; i < 4; ++i)
            processProgramme (engine);
    }
}

TEST (ModuleSection, ALowerFactorKeepsTheStoredBandButTunesBelowTheNewNyquist)
{
    // Edges that are legal at 4x of 44.1 kHz lie above the Nyquist frequency of the host rate.
    ScorvaneEngine engine;
    engine.setOversample (2);
    engine.prepare (44100.0, blockSize, 2);
    engine.setModuleMix (4, 100.0f);
    engine.setModuleDrive (4, 24.0f);
    auto& hard = internals (engine).modules[4];
    hard.setBand (21000.0f, 30000.0f);
    ASSERT_FLOAT_EQ (internals (hard).bandHighHz.load(), 30000.0f);
    processProgramme (engine);

    engine.setOversample (0);
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block) // over a second
    {
        auto buffer = programmeBlock (blockSize, 44100.0);
        engine.process (buffer);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                peak = std::max (peak, std::isfinite (buffer.getSample (c, n)) ? std::abs (buffer.getSample (c, n))
                                                                                : std::numeric_limits<float>::infinity());
    }

    EXPECT_DOUBLE_EQ (internals (hard).sampleRate.load(), 44100.0);
    EXPECT_LT (peak, 4.0f) << "a crossover tuned above Nyquist is unstable";

    // The splitters run at 0.9 and 0.95 of Nyquist; the stored edges wait for a higher rate.
    const auto expectedLow = scorvane::SvfTuning::forCutoff (19845.0f, 44100.0);
    auto expectedHigh = scorvane::SvfTuning::forCutoff (20947.5f, 44100.0);
    EXPECT_FLOAT_EQ (internals (hard).splitter.lowEdge.g, expectedLow.g);
    EXPECT_FLOAT_EQ (internals (hard).splitter.highEdge.g, expectedHigh.g);
    EXPECT_FLOAT_EQ (internals (hard).bandLowHz.load(), 21000.0f);
    EXPECT_FLOAT_EQ (internals (hard).bandHighHz.load(), 30000.0f);

    engine.setOversample (2);
    processProgramme (engine);
    expectedHigh = scorvane::SvfTuning::forCutoff (30000.0f, 176400.0);
    EXPECT_FLOAT_EQ (internals (hard).splitter.highEdge.g, expectedHigh.g);
}
