// Renders every factory preset through the whole processor, the way a user hears it: pink noise
// and a three-tone mix, stereo at 48 kHz. Whatever the preset does to the sound, the result must
// be finite, audible and in a sane level range of what went in. A preset that fails here points
// at the engine or the preset table, not at the window below.

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int numFactoryPresets = 250;

// Three seconds per signal: the parameter ramps, band filters and DC blocker settle within the
// first quarter second, and the rest gives a long measurement window; all 500 renders together
// take well under a minute on one core.
constexpr int signalLength = static_cast<int> (3.0 * sampleRate);

// The first quarter second after the latency is left out of the measurement: ramps, filter
// start-up and the DC blocker's step response belong to the preset change, not to its sound.
constexpr int settleLength = static_cast<int> (0.25 * sampleRate);

// The level window, output RMS over input RMS. No factory preset sets an out level below -6 dB
// or replaces more than one band per module, and outside its band a module passes the signal
// untouched, so only a near-total cancellation between the clean and the shaped band could take
// a working preset 30 dB down. Upwards, no preset's drive plus out exceeds +19 dB ("Wall of
// Fuzz": 24 dB in, -5 dB out), the clipping curves level off near full scale and the one curve
// without a bound ("West Coast") grows by at most about 1.2 times its input at large drive, so a
// working preset stays below +20 dB. Outside the window the signal was lost or blew up.
constexpr double quietestGainDb = -30.0;
constexpr double loudestGainDb = 20.0;

// An output this far below full scale counts as silence, whatever the input was.
constexpr double silenceDb = -80.0;

double decibels (double ratio) { return 20.0 * std::log10 (juce::jmax (ratio, 1.0e-20)); }

// Pink noise (Paul Kellet's filter over white noise from a fixed seed), a different noise on each
// channel, scaled to an RMS of -18 dBFS: program material at a usual mixing level.
juce::AudioBuffer<float> pinkNoise()
{
    juce::AudioBuffer<float> buffer (numChannels, signalLength);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        juce::Random random (0x5c0a + channel);
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        auto* samples = buffer.getWritePointer (channel);

        for (int n = 0; n < signalLength; ++n)
        {
            const auto white = random.nextDouble() * 2.0 - 1.0;
            b0 = 0.99886 * b0 + white * 0.0555179;
            b1 = 0.99332 * b1 + white * 0.0750759;
            b2 = 0.96900 * b2 + white * 0.1538520;
            b3 = 0.86650 * b3 + white * 0.3104856;
            b4 = 0.55000 * b4 + white * 0.5329522;
            b5 = -0.7616 * b5 - white * 0.0168980;
            samples[n] = static_cast<float> (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362);
            b6 = white * 0.115926;
        }

        const auto rms = buffer.getRMSLevel (channel, 0, signalLength);
        buffer.applyGain (channel, 0, signalLength, juce::Decibels::decibelsToGain (-18.0f) / rms);
    }

    return buffer;
}

// 100 Hz, 1 kHz and 5 kHz at 0.2 each (peaks near -4.4 dBFS), the same on both channels: low,
// middle and high bands each get a share, so band-limited presets have something to work on.
juce::AudioBuffer<float> threeTones()
{
    juce::AudioBuffer<float> buffer (numChannels, signalLength);

    for (int n = 0; n < signalLength; ++n)
    {
        const auto t = n / sampleRate;
        double sum = 0.0;
        for (const auto frequency : { 100.0, 1000.0, 5000.0 })
            sum += 0.2 * std::sin (juce::MathConstants<double>::twoPi * frequency * t);

        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, n, static_cast<float> (sum));
    }

    return buffer;
}

struct TestSignal
{
    const char* name;
    const char* key; // for the recorded level figures
    juce::AudioBuffer<float> samples;
};

const std::vector<TestSignal>& testSignals()
{
    static const std::vector<TestSignal> signals { { "pink noise", "pink", pinkNoise() },
                                                   { "100 Hz + 1 kHz + 5 kHz", "tones", threeTones() } };
    return signals;
}

struct RenderResult
{
    int nonFiniteSamples = 0;
    std::array<double, numChannels> outputRmsDb {};
    std::array<double, numChannels> gainDb {};
};

class FactoryPresetRender : public ::testing::TestWithParam<int>
{
protected:
    // A fresh instance per signal, so that no filter state carries over from another render.
    // The host prepares first; the preset is picked afterwards, as a user does while playing.
    RenderResult render (const juce::AudioBuffer<float>& input)
    {
        KRScorvaneAudioProcessor processor;
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (stereo));
        processor.prepareToPlay (sampleRate, blockSize);

        PresetManager manager (processor);
        manager.loadFactoryPreset (GetParam());
        EXPECT_EQ (manager.currentIndex, GetParam());

        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < signalLength; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, signalLength - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, length);
            processor.processBlock (block, midi);
        }

        RenderResult result;
        const auto latency = processor.getLatencySamples();
        const auto measureStart = latency + settleLength;
        const auto measureLength = signalLength - measureStart;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = output.getReadPointer (channel);
            for (int n = 0; n < signalLength; ++n)
                if (! std::isfinite (samples[n]))
                    ++result.nonFiniteSamples;

            const auto outputRms = output.getRMSLevel (channel, measureStart, measureLength);
            const auto inputRms = input.getRMSLevel (channel, measureStart - latency, measureLength);
            result.outputRmsDb[(size_t) channel] = decibels (outputRms);
            result.gainDb[(size_t) channel] = decibels (outputRms / inputRms);
        }

        return result;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    scorvane::testing::ScopedTemporaryHome home; // the manager creates its preset folder here
};

TEST_P (FactoryPresetRender, OutputIsFiniteAudibleAndInALevelWindowOfTheInput)
{
    for (const auto& signal : testSignals())
    {
        SCOPED_TRACE (signal.name);
        const auto result = render (signal.samples);

        EXPECT_EQ (result.nonFiniteSamples, 0);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            SCOPED_TRACE ("channel " + std::to_string (channel));
            const auto gain = result.gainDb[(size_t) channel];
            EXPECT_GT (result.outputRmsDb[(size_t) channel], silenceDb) << "silent";
            EXPECT_GE (gain, quietestGainDb);
            EXPECT_LE (gain, loudestGainDb);

            // For the level report of the whole library (--gtest_output=xml).
            RecordProperty (std::string (signal.key) + "GainDbChannel" + std::to_string (channel),
                            juce::String (gain, 2).toStdString());
        }
    }
}

std::string presetNumberName (const ::testing::TestParamInfo<int>& info)
{
    return "Preset" + juce::String (info.param + 1).paddedLeft ('0', 3).toStdString();
}

INSTANTIATE_TEST_SUITE_P (AllFactoryPresets, FactoryPresetRender, ::testing::Range (0, numFactoryPresets),
                          presetNumberName);
} // namespace
