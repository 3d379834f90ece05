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

// A left-button drag from one point to another in the component's own coordinates, with the
// press, one move and the release delivered the way the framework delivers them.
inline void dragMouse (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    const auto now = juce::Time::getCurrentTime();
    const auto eventAt = [&] (juce::Point<float> where, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where,
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, now, from, now, 1, dragged);
    };
    component.mouseDown (eventAt (from, false));
    component.mouseDrag (eventAt (to, true));
    component.mouseUp (eventAt (to, true));
}
} // namespace scorvane::testing
