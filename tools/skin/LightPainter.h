#pragma once

#include <juce_graphics/juce_graphics.h>

namespace scorvane::skin
{
// The clip light: two frames side by side, unlit on the left, lit on the right.
juce::Image paintClipLight();

// The output level glow, stretched over the level glow rectangle and faded in with the level: a
// green light behind the centre vents and a halo around the tone knob.
juce::Image paintLevelGlow();
} // namespace scorvane::skin
