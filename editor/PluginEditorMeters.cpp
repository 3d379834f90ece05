// The window's level glow and clip light.
#include "editor/MeterBallistics.h"
#include "editor/PluginEditor.h"

void KRScorvaneAudioProcessorEditor::startOutputMeters (double nowSeconds)
{
    // What was latched while no window was open is old news; from here on every clip and peak
    // shows, the first step taking what came since the window opened.
    processor.peakHold.exchange (0.0f);
    processor.clipDetected.exchange (false);
    lastMeterStepSeconds = nowSeconds;
}

void KRScorvaneAudioProcessorEditor::takeOutputMeters (double nowSeconds)
{
    // The audio side holds its peak and clip until they are taken here, so nothing that happened
    // between two ticks is missed.
    const auto latchedPeak = processor.peakHold.exchange (0.0f);
    const auto clipped = processor.clipDetected.exchange (false);

    const auto elapsed = nowSeconds - lastMeterStepSeconds;
    lastMeterStepSeconds = nowSeconds;

    heldPeak = scorvane::ui::nextHeldPeak (heldPeak, latchedPeak, elapsed);
    levelMeter = scorvane::ui::nextLevelGlow (levelMeter, heldPeak, elapsed);
    clipHoldTicks = scorvane::ui::nextClipHoldTicks (clipHoldTicks, clipped);
}
