/*
 * Checks two oversampling behaviours of the engine. After any sequence of factor changes, silence
 * in gives near-silence out once earlier sound has died away. Before the first prepare, a block
 * passes through unchanged. Each switch case plays a loud sine at some choices, then silence
 * across the remaining switches, with every block checked against a peak of 1e-6. SignalSource
 * keeps its sample position across calls, so the sine stays continuous from block to block.
 */
#include "engine/ScorvaneEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;
// 48000 / 480 gives 100 blocks per second.
constexpr int blocksPerSecond = (int) rate / blockSize;

// A loud sine, or silence, one block at a time.
class SignalSource
{
public:
    void fill (juce::AudioBuffer<float>& buffer, bool loud)
    {
        for (int n = 0; n < buffer.getNumSamples(); ++n, ++position)
        {
            // A 1 kHz sine at amplitude 0.9, the same on every channel.
            const auto value = loud ? (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) position / rate)) : 0.0f;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, n, value);
        }
    }

private:
    // Advances once per sample, during silent blocks too.
    long position = 0;
};

struct SwitchCase
{
    const char* what;
    std::vector<int> loudChoices;   // each played for a quarter of a second of loud sine
    std::vector<int> silentChoices; // the first, a second of silence, then the others one after another
};
} // namespace

TEST (OversamplingSwitch, SilenceStaysSilentAfterAnySequenceOfSwitches)
{
    const SwitchCase cases[] = {
        { "2x, Off, back to 2x", { 1 }, { 0, 1 } },
        { "2x, 4x, back to 2x", { 1 }, { 2, 1 } },
        { "4x and 2x loud, Off, then 4x and 2x", { 2, 1 }, { 0, 2, 1 } },
        { "loud at every factor, then every switch", { 1, 2, 0 }, { 0, 1, 2, 0, 2, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScorvaneEngine engine;
        // Only module 3 is driven, at drive 12 and full mix.
        engine.setModuleDrive (3, 12.0f);
        engine.setModuleMix (3, 100.0f);
        engine.prepare (rate, blockSize, 2);

        juce::AudioBuffer<float> buffer (2, blockSize);
        SignalSource source;

        for (const auto choice : c.loudChoices)
        {
            engine.setOversample (choice);
            // blocksPerSecond / 4 is 25 blocks, a quarter of a second at each loud choice.
            for (int block = 0; block < blocksPerSecond / 4; ++block)
            {
                source.fill (buffer, true);
                engine.process (buffer);
            }
        }

        // The first switch, then a second of silence: whatever sounded has died away since.
        engine.setOversample (c.silentChoices.front());
        for (int block = 0; block < blocksPerSecond; ++block)
        {
            source.fill (buffer, false);
            engine.process (buffer);
        }

        for (size_t i = 1; i < c.silentChoices.size(); ++i)
        {
            const auto choice = c.silentChoices[i];
            engine.setOversample (choice);
            // Ten blocks, a tenth of a second, after each later switch, each one checked.
            for (int block = 0; block < blocksPerSecond / 10; ++block)
            {
                source.fill (buffer, false);
                engine.process (buffer);
                // getMagnitude returns the peak absolute sample, here of channel 0 only.
                ASSERT_LT (buffer.getMagnitude (0, blockSize), 1.0e-6f) << "choice " << choice << ", block " << block;
            }
        }
    }
}

TEST (OversamplingSwitch, BlocksBeforeTheFirstPrepareComeBackUnchanged)
{
    ScorvaneEngine engine;
    // Full mix, drive 24 and choice 2 are set, yet process runs before any prepare.
    engine.setModuleMix (0, 100.0f);
    engine.setModuleDrive (0, 24.0f);
    engine.setOversample (2);

    // Two channels, then one, on the same unprepared engine.
    for (const auto channels : { 2, 1 })
    {
        // 700 samples, a block length the engine was never prepared for.
        juce::AudioBuffer<float> buffer (channels, 700);
        SignalSource source;
        source.fill (buffer, true);
        const auto input = buffer;

        engine.process (buffer);

        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < buffer.getNumSamples(); ++n)
                ASSERT_EQ (buffer.getSample (c, n), input.getSample (c, n)) << "channel " << c << ", sample " << n;
    }
}
