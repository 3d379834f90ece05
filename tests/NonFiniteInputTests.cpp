/*
 * Feeds the engine a continuous two-channel sine, injects one non-finite or huge sample, and
 * checks that every block from the bad one on is finite, that sound comes back and that the
 * settings survive. A second test compares an engine that recovered with one that was only
 * configured and prepared, showing that recovery resets processing to the state a prepare leaves.
 * configure sets every parameter before prepare, and sineBlock derives its phase from the block
 * index so consecutive blocks join without a jump.
 */
#include "engine/ScorvaneEngine.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using scorvane::testing::internals;

namespace
{
constexpr int blockSize = 256;

// Parameters are set before prepare; every module gets drive 12 and mix 60.
void configure (ScorvaneEngine& engine, int oversampleChoice)
{
    engine.setOversample (oversampleChoice);
    engine.setTone (30.0f);
    engine.setFocus (40.0f);
    for (int i = 0; i < ScorvaneEngine::numModules; ++i)
    {
        engine.setModuleDrive (i, 12.0f);
        engine.setModuleMix (i, 60.0f);
    }
    engine.setModuleVariant (1, 1); // studio tape, so the tape EQ runs too
    engine.prepare (48000.0, blockSize, 2);
}

// Left is 440 Hz at 0.5 and right is 660 Hz at 0.4. Sample n of block b falls at time (b * 256 +
// n) / 48000, so block 4 continues block 3 exactly.
juce::AudioBuffer<float> sineBlock (int blockIndex)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        const auto t = (double) (blockIndex * blockSize + n) / 48000.0;
        buffer.setSample (0, n, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)));
        buffer.setSample (1, n, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t)));
    }
    return buffer;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            if (! std::isfinite (buffer.getSample (c, n)))
                return false;
    return true;
}
} // namespace

TEST (NonFiniteInput, OneBadSampleNeverSilencesTheChain)
{
    // NaN, both infinities and one huge finite value, each tried on either channel at every
    // oversampling choice: 4 x 2 x 3 = 24 runs, each on a new engine.
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1.0e30f };

    for (const auto badValue : badValues)
        for (const auto channel : { 0, 1 })
            for (const auto oversampleChoice : { 0, 1, 2 })
            {
                SCOPED_TRACE (::testing::Message() << "value " << badValue << ", channel " << channel
                                                   << ", oversample choice " << oversampleChoice);
                ScorvaneEngine engine;
                configure (engine, oversampleChoice);

                // Four clean blocks first, so the engine has processed signal before the bad
                // sample arrives.
                for (int block = 0; block < 4; ++block)
                {
                    auto buffer = sineBlock (block);
                    engine.process (buffer);
                }

                auto bad = sineBlock (4);
                // Sample 100 of block 4, on one channel only.
                bad.setSample (channel, 100, badValue);
                engine.process (bad);
                // Even the block that carried the bad value must come out finite.
                EXPECT_TRUE (allFinite (bad)) << "the bad block itself";

                for (int block = 5; block < 12; ++block)
                {
                    auto buffer = sineBlock (block);
                    engine.process (buffer);
                    // The ASSERT ends this run at the first non-finite block.
                    ASSERT_TRUE (allFinite (buffer)) << "block " << block;
                    if (block == 11)
                    {
                        // Block 11 is seven blocks after the bad one. The input on channel 0 has
                        // an RMS of about 0.35, so anything above 0.05 means the output is no
                        // longer silent.
                        EXPECT_GT (buffer.getRMSLevel (0, 0, blockSize), 0.05f) << "the sound came back";
                    }
                }

                // Recovery keeps the settings: tone 30, module 1's variant, and module 0's mix of
                // 60 stored as a target of 0.6.
                EXPECT_FLOAT_EQ (internals (engine).tonePercent.load(), 30.0f);
                EXPECT_EQ (internals (engine).module (1).variant, 1);
                EXPECT_FLOAT_EQ (internals (engine).module (0).mixAmount.getTargetValue(), 0.6f);
            }
}

TEST (NonFiniteInput, RecoveryStartsFromTheStatesOfAFreshPrepare)
{
    for (const auto oversampleChoice : { 0, 1, 2 })
    {
        // Both are configured the same way; only recovered sees the blocks before the bad one.
        ScorvaneEngine recovered, fresh;
        configure (recovered, oversampleChoice);
        configure (fresh, oversampleChoice);

        for (int block = 0; block < 3; ++block)
        {
            auto buffer = sineBlock (block);
            recovered.process (buffer);
        }
        auto bad = sineBlock (3);
        bad.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
        // A NaN at sample 7 of block 3 makes recovered go through recovery.
        recovered.process (bad);

        auto afterRecovery = sineBlock (4);
        // Both engines get the same block 4, so any difference comes from the state each one
        // starts in.
        auto fromFresh = sineBlock (4);
        recovered.process (afterRecovery);
        // This is fresh's first block, so bit-exact equality shows that recovery leaves the state
        // that a prepare leaves.
        fresh.process (fromFresh);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                ASSERT_EQ (afterRecovery.getSample (c, n), fromFresh.getSample (c, n))
                    << "choice " << oversampleChoice << " channel " << c << " sample " << n;
    }
}
