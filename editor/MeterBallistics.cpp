#include "editor/MeterBallistics.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace scorvane::ui
{
namespace
{
// A non-finite or out-of-range peak must not poison the light for good.
float limitedPeak (float peak)
{
    return std::isnan (peak) ? 0.0f : juce::jlimit (0.0f, 1.0f, peak);
}

// The part of a per-interval factor that is left after the elapsed time.
double remainingAfter (double factorPerInterval, double intervalSeconds, double elapsedSeconds)
{
    return std::pow (factorPerInterval, juce::jmax (0.0, elapsedSeconds) / intervalSeconds);
}
} // namespace

float nextHeldPeak (float held, float latchedPeak, double elapsedSeconds)
{
    constexpr double fallFactor = 0.85;
    constexpr double fallIntervalSeconds = 512.0 / 44100.0;
    const auto fallen = (float) (limitedPeak (held) * remainingAfter (fallFactor, fallIntervalSeconds, elapsedSeconds));
    return juce::jmax (fallen, limitedPeak (latchedPeak));
}

float nextLevelGlow (float current, float heldPeak, double elapsedSeconds)
{
    constexpr double stillToGoPerStep = 0.65;
    constexpr double stepSeconds = 0.033;
    const auto target = std::pow (limitedPeak (heldPeak), 0.6f);
    const auto covered = (float) (1.0 - remainingAfter (stillToGoPerStep, stepSeconds, elapsedSeconds));
    return current + (target - current) * covered;
}

int nextClipHoldTicks (int current, bool clipDetected)
{
    if (clipDetected)
        return clipHoldTickCount;
    return current > 0 ? current - 1 : 0;
}
} // namespace scorvane::ui
