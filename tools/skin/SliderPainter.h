#pragma once

#include "Filmstrip.h"

namespace scorvane::skin
{
// A thumb's size on the design canvas; the track it rides in is part of the panel.
constexpr float thumbWidth = 12.0f;

// One band slider thumb per frame, on a transparent background: the editor draws the strip twice,
// once per thumb, over the track painted on the panel.
void paintSliderThumbs (Filmstrip& strip, juce::Colour accent);

// The thumb's outline inside a slider rectangle of the given local size.
juce::Rectangle<float> thumbBounds (juce::Rectangle<float> localSlider, float value);
} // namespace scorvane::skin
