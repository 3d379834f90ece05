/*
 * Builds test signals and measures levels on plug-in output. `sine` fills one channel per
 * amplitude, and `addOffset` shifts every sample by a constant. `rms`, `mean` and `componentAt`
 * each read a window of one channel starting at `start`. The window must lie inside the buffer,
 * and its length must be positive, since each result divides by it.
 */
#include "TestSignals.h"

#include <cmath>

namespace testsignals
{
juce::AudioBuffer<float> sine (const std::vector<float>& amplitudes, double frequency, double sampleRate,
                               int numSamples)
{
    juce::AudioBuffer<float> buffer ((int) amplitudes.size(), numSamples);
    // This is radians per sample; for example, 1 kHz at 48 kHz gives about 0.1309.
    const auto step = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto phase = juce::MathConstants<double>::halfPi * channel;
        auto* samples = buffer.getWritePointer (channel);

        for (int n = 0; n < numSamples; ++n)
            samples[n] = amplitudes[(size_t) channel] * (float) std::sin (step * n + phase);
    }

    return buffer;
}

void addOffset (juce::AudioBuffer<float>& buffer, float offset)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            samples[n] += offset;
    }
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto* samples = buffer.getReadPointer (channel, start);
    double sum = 0.0;

    for (int n = 0; n < length; ++n)
        sum += (double) samples[n] * samples[n];

    // The sum is kept in double, so long windows of float samples do not lose precision.
    return std::sqrt (sum / length);
}

double mean (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto* samples = buffer.getReadPointer (channel, start);
    double sum = 0.0;

    for (int n = 0; n < length; ++n)
        sum += samples[n];

    return sum / length;
}

std::complex<double> componentAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length,
                                  double frequency, double sampleRate)
{
    const auto* samples = buffer.getReadPointer (channel, start);
    const auto step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    double real = 0.0, imaginary = 0.0;

    for (int n = 0; n < length; ++n)
    {
        real += samples[n] * std::cos (step * n);
        // The minus sign correlates with e^(-i·step·n), so a cosine reads phase 0 and a sine reads
        // phase -π/2.
        imaginary -= samples[n] * std::sin (step * n);
    }

    // Over whole periods, such as 480 samples of 1 kHz at 48 kHz (ten periods), each correlation
    // sums to length/2 times the amplitude, and the factor 2/length turns that back into the
    // amplitude.
    return std::complex<double> (real, imaginary) * (2.0 / length);
}
} // namespace testsignals
