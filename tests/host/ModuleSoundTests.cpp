#include "HostedPluginTest.h"
#include "TestSignals.h"

#include <cmath>

namespace
{
// What a user hears when they turn a module's knobs, judged on the hosted plug-in's output.
// The Hard Clip module (index 4, parameters "m5...") stands for the six: the others differ
// only in their curves, which the unit tests cover one by one.
class HostedModuleSound : public HostedPluginTest
{
protected:
    static constexpr double sampleRate = defaultSampleRate;

    // The host only speaks normalised values; these are the parameter model's ranges, written out
    // here rather than taken from the product.
    static float normalisedDrive (float decibels) { return decibels / 24.0f; }
    static float normalisedMix (float percent) { return percent / 100.0f; }
    static float normalisedBandEdge (float hertz) { return std::log (hertz / 20.0f) / std::log (1000.0f); }

    void setHardClip (float mixPercent, float driveDecibels)
    {
        plugin().setParameter ("m5mix", normalisedMix (mixPercent));
        plugin().setParameter ("m5drive", normalisedDrive (driveDecibels));
    }

    // Level of harmonic k of the fundamental, in dB relative to the fundamental, measured over
    // `length` samples (whole periods) from `start`.
    static double harmonicDb (const juce::AudioBuffer<float>& output, int channel, int start, int length,
                              double fundamental, int k)
    {
        const auto first = testsignals::amplitudeAt (output, channel, start, length, fundamental, sampleRate);
        const auto harmonic = testsignals::amplitudeAt (output, channel, start, length, fundamental * k, sampleRate);
        return testsignals::decibels (harmonic / first);
    }

    // Total harmonic distortion from the 2nd to the 10th harmonic, in dB relative to the
    // fundamental.
    static double distortionDb (const juce::AudioBuffer<float>& output, int channel, int start, int length,
                                double fundamental)
    {
        const auto first = testsignals::amplitudeAt (output, channel, start, length, fundamental, sampleRate);
        double power = 0.0;
        for (int k = 2; k <= 10; ++k)
        {
            const auto harmonic = testsignals::amplitudeAt (output, channel, start, length, fundamental * k, sampleRate);
            power += harmonic * harmonic;
        }

        return testsignals::decibels (std::sqrt (power) / first);
    }

    // Equal levels on both channels, a quarter turn apart.
    const std::vector<float> stereoLevels { 0.5f, 0.5f };
};

// 1 kHz has exactly 48 samples per period at 48 kHz, and 100 Hz exactly 480: every window below
// spans whole periods, and a segment of 1536 samples (three host blocks) starts on the same
// phase as the one before it.
constexpr int samplesPerPeriodAt1k = 48;
constexpr int samplesPerPeriodAt100 = 480;

TEST_P (HostedModuleSound, HardClipAtFullMixAndDriveGivesStrongOddHarmonics)
{
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
    setHardClip (100.0f, 24.0f);

    const auto input = testsignals::sine (stereoLevels, 1000.0, sampleRate, (int) (0.4 * sampleRate));
    const auto output = plugin().process (input);

    // 24 dB of drive takes the 0.5 sine to a peak of about 7.9, deep into the diode pair's
    // logarithmic branch: the band comes out close to a square wave, whose 3rd and 5th harmonics
    // are 1/3 (-9.5 dB) and 1/5 (-14 dB) of the fundamental. A soft saturation at moderate drive
    // stays near -30 dB and below. The limits leave 6 dB to the square wave's figures for the
    // rounded corners of the diode curve and the clean residue the crossovers let through.
    // The diode pair is symmetric, so even harmonics stay far down.
    const auto start = (int) (0.1 * sampleRate); // well after the 20 ms ramps
    const auto length = 200 * samplesPerPeriodAt1k;

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        SCOPED_TRACE ("channel " + juce::String (channel));
        const auto third = harmonicDb (output, channel, start, length, 1000.0, 3);
        const auto fifth = harmonicDb (output, channel, start, length, 1000.0, 5);
        const auto second = harmonicDb (output, channel, start, length, 1000.0, 2);
        RecordProperty ("third_harmonic_db_channel_" + std::to_string (channel), juce::String (third, 2).toStdString());
        RecordProperty ("fifth_harmonic_db_channel_" + std::to_string (channel), juce::String (fifth, 2).toStdString());

        EXPECT_GT (third, -15.5);
        EXPECT_GT (fifth, -20.0);
        EXPECT_LT (second, -60.0);
    }
}

TEST_P (HostedModuleSound, MixBackToZeroGivesTheInputBack)
{
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));

    // Three segments of the same sine, each starting on the same phase: clean at the defaults,
    // then hard clipped, then with the mix back at 0 % while the drive stays at 24 dB. The chain
    // around the modules is linear, so once the mix ramp (20 ms) and the filters' memory of the
    // clipped signal have passed, the third segment must repeat the first sample for sample.
    constexpr int segmentLength = 10 * 3 * defaultBlockSize;
    static_assert (segmentLength % samplesPerPeriodAt1k == 0, "segments must start on the same phase");
    const auto segment = testsignals::sine (stereoLevels, 1000.0, sampleRate, segmentLength);

    const auto clean = plugin().process (segment);
    setHardClip (100.0f, 24.0f);
    const auto clipped = plugin().process (segment);
    plugin().setParameter ("m5mix", normalisedMix (0.0f));
    const auto back = plugin().process (segment);

    const auto start = (int) (0.15 * sampleRate);
    const auto length = segmentLength - start;
    const auto latency = oversamplerLatency (1);

    for (int channel = 0; channel < back.getNumChannels(); ++channel)
    {
        SCOPED_TRACE ("channel " + juce::String (channel));
        ASSERT_GT (harmonicDb (clipped, channel, start, 100 * samplesPerPeriodAt1k, 1000.0, 3), -15.5)
            << "the module was not engaged in between";

        double largestDifference = 0.0;
        for (int n = start; n < segmentLength; ++n)
            largestDifference = std::max (largestDifference,
                                          (double) std::abs (back.getSample (channel, n) - clean.getSample (channel, n)));
        RecordProperty ("largest_difference_channel_" + std::to_string (channel), juce::String (largestDifference).toStdString());

        // Float rounding of a 0.5 sine is around 3e-8 per operation; 1e-5 (-94 dB below the
        // signal) leaves room for that and nothing audible.
        EXPECT_LT (largestDifference, 1.0e-5);

        const auto gain = testsignals::rms (back, channel, start, length)
                        / testsignals::rms (segment, channel, start - latency, length);
        EXPECT_NEAR (testsignals::decibels (gain), 0.0, 0.01);
        EXPECT_LT (distortionDb (back, channel, start, 100 * samplesPerPeriodAt1k, 1000.0), -100.0);
    }
}

TEST_P (HostedModuleSound, ABandAboveTheSignalLeavesItClean)
{
    ASSERT_TRUE (plugin().prepare (sampleRate, defaultBlockSize));
    setHardClip (100.0f, 24.0f);

    const auto start = (int) (0.2 * sampleRate);
    const auto length = 50 * samplesPerPeriodAt100;
    const auto duration = start + length;
    const auto input = testsignals::sine (stereoLevels, 100.0, sampleRate, duration);

    // A band of 2000..20000 Hz: the crossovers' fourth-order slopes leave the 100 Hz sine more
    // than 100 dB down inside the band, so even 24 dB of drive keeps it in the curve's linear
    // part. Below -80 dB of distortion nothing is audible; the same settings over the full band
    // (the second case) distort it heavily, which shows the module is at work.
    const struct
    {
        float lowEdgeHz;
        bool expectClean;
    } cases[] = { { 2000.0f, true }, { 20.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("band " + juce::String (c.lowEdgeHz) + "..20000 Hz");
        plugin().setParameter ("m5lo", normalisedBandEdge (c.lowEdgeHz));
        plugin().setParameter ("m5hi", normalisedBandEdge (20000.0f));
        const auto output = plugin().process (input);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            SCOPED_TRACE ("channel " + juce::String (channel));
            const auto distortion = distortionDb (output, channel, start, length, 100.0);
            RecordProperty ("distortion_db_band_from_" + std::to_string ((int) c.lowEdgeHz) + "_channel_"
                                + std::to_string (channel),
                            juce::String (distortion, 2).toStdString());

            if (c.expectClean)
            {
                EXPECT_LT (distortion, -80.0);
                const auto gain = testsignals::rms (output, channel, start, length)
                                / testsignals::rms (input, channel, start, length);
                // The 20 Hz low cut and the 10 Hz DC blocker take about 0.05 dB off 100 Hz.
                EXPECT_NEAR (testsignals::decibels (gain), 0.0, 0.1) << "the level passes unchanged";
            }
            else
            {
                EXPECT_GT (distortion, -20.0);
            }
        }
    }
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedModuleSound);
} // namespace
