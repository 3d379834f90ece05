#pragma once

namespace scorvane::ui
{
// How the window's level glow and clip light follow the output meters that the audio side
// latched since the display's last step. Each step is given the time that passed since the one
// before, so the glow moves at the same speed whatever the host's block size and however late a
// display tick comes.

// The peak the glow follows: the latched peak, or the held peak fallen since the last step,
// whichever is larger. The held peak falls to 85 % every 512 samples at 44.1 kHz (11.6 ms).
float nextHeldPeak (float held, float latchedPeak, double elapsedSeconds);

// The glow eases toward the held peak, 35 % of the way per 33 ms; the 0.6 power lifts quiet
// levels so the glow is visible well before the signal gets loud.
float nextLevelGlow (float current, float heldPeak, double elapsedSeconds);

// Below this the glow is not drawn at all.
constexpr float levelGlowVisibleAbove = 0.001f;

// A clip lights the light at once and keeps it lit for this many display ticks (about 0.4 s),
// so even a single clipped sample is seen.
constexpr int clipHoldTickCount = 12;

int nextClipHoldTicks (int current, bool clipDetected);
} // namespace scorvane::ui
