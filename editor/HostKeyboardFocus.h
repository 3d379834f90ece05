#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::ui
{
// Inside a host's window an editor receives key presses only while its own X window holds the
// input focus. The framework takes that focus with every click into the editor and keeps it, so
// the host's own shortcuts stop working. Once a typed entry is over the focus goes back to where
// the host had it. While the editor is a window of its own, as in the Standalone app, or off any
// X display, nothing happens.
namespace hostfocus
{
    // The window holding the input focus while it is outside the editor that holds `component`
    // (the host's choice, to be given back later), or 0.
    unsigned long focusOutsideEditor (juce::Component& component);

    // Gives the input focus back to the host if the editor holding `component` has it: to
    // `hostFocus` when that window is still there, else to the host's top-level window. Keys
    // then reach the host even under a pointer resting on the editor, unless the host's own
    // focus was its top-level window.
    void giveBackToHost (juce::Component& component, unsigned long hostFocus);
} // namespace hostfocus
} // namespace scorvane::ui
