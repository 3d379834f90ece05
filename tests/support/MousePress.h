#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::testing
{
// Hands a component a left-button press at a point in its own coordinates, the way the framework
// delivers one; the component need not be on screen.
inline void pressMouseAt (juce::Component& component, juce::Point<int> position)
{
    const auto where = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), where,
                                  juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                  &component, now, where, now, 1, false);
    component.mouseDown (event);
}
} // namespace scorvane::testing
