#pragma once

#include "Filmstrip.h"

namespace scorvane::skin
{
// The soft shadow a knob's cap casts on the panel, drawn into the knob's shadow rectangle. A round
// cap throws the same shadow at every angle, so all frames are alike.
void paintKnobShadow (Filmstrip& strip, juce::Rectangle<float> shadowRect, juce::Rectangle<float> knobRect);

// The same shadow as a single image covering `area`, for knobs whose shadow is part of the panel.
juce::Image paintKnobShadowImage (juce::Rectangle<float> area, juce::Rectangle<float> knobRect, float pixelsPerUnit);

// The shadow of one band slider thumb at each frame's position, in the slider's shadow rectangle.
void paintSliderShadow (Filmstrip& strip, juce::Rectangle<float> shadowRect, juce::Rectangle<float> sliderRect);

// The whole-window overlay: a faint vignette that darkens the panel towards its corners.
juce::Image paintShadowOverlay();
} // namespace scorvane::skin
