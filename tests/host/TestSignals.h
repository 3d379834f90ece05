#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <complex>

// Test signals and level measures for judging what comes out of the hosted plug-in.
namespace testsignals
{
// A sine per channel; channel c gets amplitudes[c] and a quarter turn of phase per channel, so
// a swap or a mix of channels changes what a channel measures.
juce::AudioBuffer<float> sine (const std::vector<float>& amplitudes, double frequency, double sampleRate,
                               int numSamples);

void addOffset (juce::AudioBuffer<float>& buffer, float offset);

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length);
double mean (const juce::AudioBuffer<float>& buffer, int channel, int start, int length);

// The signal's component at one frequency as a phasor: a single-bin DFT over the window, scaled
// so that a sine of amplitude a has magnitude a. Over a whole number of the fundamental's periods
// the harmonics of a periodic signal are orthogonal to each other, so one does not leak into
// another's reading.
std::complex<double> componentAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length,
                                  double frequency, double sampleRate);

inline double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, int start, int length,
                           double frequency, double sampleRate)
{
    return std::abs (componentAt (buffer, channel, start, length, frequency, sampleRate));
}

inline double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
} // namespace testsignals
