#pragma once

#include "Filmstrip.h"

namespace scorvane::skin
{
struct KnobStyle
{
    juce::Colour arc;      // the lit value arc
    bool bipolar = false;  // the arc grows from 12 o'clock instead of from the start of the range
};

// Where a knob's parts sit inside its rectangle, in design units relative to the rectangle.
struct KnobGeometry
{
    explicit KnobGeometry (juce::Rectangle<float> knobRect);

    juce::Point<float> centre;
    float arcRadius, arcWidth; // the groove the value arc lights
    float capRadius;           // the turning cap, the only part that casts a shadow
};

// A dark satin cap with a bright pointer line over a recessed ring whose value arc lights up.
// The lighting stays put while the cap turns, as it does on a round cap.
void paintKnob (Filmstrip& strip, const KnobStyle& style);
} // namespace scorvane::skin
