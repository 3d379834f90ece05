#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace scorvane::ui
{
// Inside a host's window an editor receives key presses only while its own X window holds the
// input focus, and the framework takes that focus with every click into the editor and keeps it,
// so the host's own shortcuts would stop working after any click. This lends the host's keyboard
// to the editor only while something in it needs keys (a text entry, the learn overlay) and hands
// it back to the window where the host kept it: after a click or drag that needs none, and as
// soon as the last need ends. While the editor is a window of its own, as in the Standalone app,
// or off any X display, it does nothing. Xlib is loaded when first needed, never linked, so that
// the plug-in loads where there is no X library. Message thread only.
class HostKeyboardFocus : private juce::MouseListener
{
public:
    // `editor` is the editor's outermost component; `needsKeys` says whether anything in it needs
    // the keyboard right now.
    HostKeyboardFocus (juce::Component& editor, std::function<bool()> needsKeys);
    ~HostKeyboardFocus() override;

    // Notes where the host keeps the keyboard focus, when that is outside the editor's window and
    // not a window holding it (a host's top-level, which would pass keys on to the editor); where
    // nobody has it (a menu of the editor took it and, closing, left it to nobody), it goes
    // to the host. Done whenever the pointer comes over part of the editor, and before the editor
    // takes the focus without a click.
    void noteHostFocus();

    // Hands the focus back to the host if the editor's window holds it (or nobody does) and
    // nothing needs keys: after every click or drag in the editor, and when a need for keys ends.
    // Runs from the message loop, once whatever ended the need has finished.
    void handBackUnlessNeeded();

    HostKeyboardFocus (const HostKeyboardFocus&) = delete;
    HostKeyboardFocus& operator= (const HostKeyboardFocus&) = delete;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void handBackNow();

    juce::Component& editor;
    std::function<bool()> needsKeys;
    // The host's window that last held the focus while the pointer came over the editor (an X
    // window id; 0 while unknown).
    unsigned long hostFocus = 0;
    bool handBackPending = false;
    juce::WeakReference<HostKeyboardFocus>::Master masterReference;
    friend class juce::WeakReference<HostKeyboardFocus>;
};
} // namespace scorvane::ui
