#include "editor/MeterBallistics.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace scorvane::ui
{
float nextLevelGlow (float current, float peakHold)
{
    // A non-finite peak must not poison the glow for good.
    const auto peak = std::isnan (peakHold) ? 0.0f : juce::jlimit (0.0f, 1.0f, peakHold);
    const auto target = std::pow (peak, 0.6f);
    return current + (target - current) * 0.35f;
}

int nextClipHoldTicks (int current, bool clipDetected)
{
    if (clipDetected)
        return clipHoldTickCount;
    return current > 0 ? current - 1 : 0;
}
} // namespace scorvane::ui
