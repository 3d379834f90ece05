#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace scorvane
{
// Updates the output level light from one processed block: the clip flag shows whether this
// block reached 0.999, the peak hold falls to 85 % per block unless the block peak is higher.
// Only channels 0 and 1 count.
void updateOutputMeters (const juce::AudioBuffer<float>& buffer,
                         std::atomic<float>& peakHold,
                         std::atomic<bool>& clipDetected) noexcept;
} // namespace scorvane
