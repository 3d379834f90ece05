#pragma once

#include <functional>

namespace scorvane::testing
{
// Runs the message loop on the calling thread (the message thread) until the condition holds or
// the time is up; the condition is checked on the message thread every few milliseconds.
// Returns the condition's last answer. The framework's loop cannot be restarted once stopped, so
// call this at most once per juce::ScopedJuceInitialiser_GUI.
bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMilliseconds = 3000);
} // namespace scorvane::testing
