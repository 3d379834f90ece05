#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace scorvane
{
// Latches the output level light from one processed block until the window takes it (with an
// atomic exchange, once per display tick): the clip flag is raised when any sample of the block
// reached 0.999 and stays raised until taken, and the peak holds the loudest block peak since it
// was last taken. So a single clipped sample is seen however short the host's blocks are, and
// the window, not the block rate, decides how fast the glow falls. Only channels 0 and 1 count.
// Audio thread; allocates nothing, takes no lock.
void latchOutputMeters (const juce::AudioBuffer<float>& buffer,
                        std::atomic<float>& peakHold,
                        std::atomic<bool>& clipDetected) noexcept;
} // namespace scorvane
