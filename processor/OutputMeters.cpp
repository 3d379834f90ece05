#include "processor/OutputMeters.h"

namespace scorvane
{
static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the audio thread latches the meters without a lock");

void latchOutputMeters (const juce::AudioBuffer<float>& buffer,
                        std::atomic<float>& peakHold,
                        std::atomic<bool>& clipDetected) noexcept
{
    constexpr float clipThreshold = 0.999f;

    float peak = 0.0f;
    for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
        peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));

    // A NaN peak compares false everywhere and latches nothing.
    if (peak >= clipThreshold)
        clipDetected.store (true, std::memory_order_relaxed);

    peak = juce::jmin (peak, 1.0f);
    auto held = peakHold.load (std::memory_order_relaxed);
    // The window may take the held value between the load and the store: then the exchange fails
    // and the loop compares against the 0 it left.
    while (peak > held && ! peakHold.compare_exchange_weak (held, peak, std::memory_order_relaxed))
    {
    }
}
} // namespace scorvane
