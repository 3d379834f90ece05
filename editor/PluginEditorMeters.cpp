// The window's level glow and clip light.
#include "editor/MeterBallistics.h"
#include "editor/PluginEditor.h"

void KRScorvaneAudioProcessorEditor::takeOutputMeters (double nowSeconds)
{
    // The audio side holds its peak and clip until they are taken here, so nothing that happened
    // between two ticks is missed.
    const auto latchedPeak = processor.peakHold.exchange (0.0f);
    const auto clipped = processor.clipDetected.exchange (false);

    // What was latched before this window's first step is old news: no window was showing it.
    if (lastMeterStepSeconds < 0.0)
    {
        lastMeterStepSeconds = nowSeconds;
        return;
    }

    const auto elapsed = nowSeconds - lastMeterStepSeconds;
    lastMeterStepSeconds = nowSeconds;

    heldPeak = scorvane::ui::nextHeldPeak (heldPeak, latchedPeak, elapsed);
    levelMeter = scorvane::ui::nextLevelGlow (levelMeter, heldPeak, elapsed);
    clipHoldTicks = scorvane::ui::nextClipHoldTicks (clipHoldTicks, clipped);
}
