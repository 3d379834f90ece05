#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace scorvane::testing
{
// Moves random parameters of the processor (types and oversampling included) to random values
// until told to stop, resting for the given pause after each change.
inline void automateUntil (const std::atomic<bool>& stop, juce::AudioProcessor& processor, juce::int64 seed,
                           std::chrono::microseconds pause = std::chrono::microseconds (0))
{
    juce::Random random (seed);
    const auto& parameters = processor.getParameters();

    while (! stop.load())
    {
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->setValueNotifyingHost (random.nextFloat());

        if (pause.count() > 0)
            std::this_thread::sleep_for (pause);
    }
}
} // namespace scorvane::testing
