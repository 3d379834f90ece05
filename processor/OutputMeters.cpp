#include "processor/OutputMeters.h"

namespace scorvane
{
void updateOutputMeters (const juce::AudioBuffer<float>& buffer,
                         std::atomic<float>& peakHold,
                         std::atomic<bool>& clipDetected) noexcept
{
    constexpr float clipThreshold = 0.999f;
    constexpr float peakHoldDecay = 0.85f;

    float peak = 0.0f;
    for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
        peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

    clipDetected = peak >= clipThreshold;
    peakHold = juce::jlimit (0.0f, 1.0f, juce::jmax (peakHoldDecay * peakHold.load(), peak));
}
} // namespace scorvane
