#pragma once

namespace scorvane::ui
{
// How the window's level glow and clip light follow the output meters, one step per display
// tick (about 30 per second).

// The glow eases toward the held peak; the 0.6 power lifts quiet levels so the glow is visible
// well before the signal gets loud.
float nextLevelGlow (float current, float peakHold);

// Below this the glow is not drawn at all.
constexpr float levelGlowVisibleAbove = 0.001f;

// A clip lights the light at once and keeps it lit for this many ticks (about 0.4 s), so even a
// single clipped sample is seen.
constexpr int clipHoldTickCount = 12;

int nextClipHoldTicks (int current, bool clipDetected);
} // namespace scorvane::ui
