#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::ui
{
constexpr int filmstripFrameCount = 128;

// The filmstrip frame that shows a control at the given proportion of its travel (0..1): equal
// slices of travel per frame, with the very end shown by the last frame.
inline int filmstripFrameFor (double proportion)
{
    if (! (proportion > 0.0)) // also catches NaN
        return 0;
    return proportion >= 1.0 ? filmstripFrameCount - 1 : juce::jmin ((int) (proportion * filmstripFrameCount), filmstripFrameCount - 1);
}

inline int filmstripFrameFor (juce::Slider& slider, double value)
{
    return filmstripFrameFor (slider.valueToProportionOfLength (value));
}
} // namespace scorvane::ui
