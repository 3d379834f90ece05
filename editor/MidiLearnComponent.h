#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MidiLearnManager;

// Covers the whole editor while MIDI learn runs: darkens the window, tells the user the next step
// in a message box near the top and offers the way out ("Cancel" while waiting, "OK" after an
// assignment, and Escape for either). Once a controller has been captured, a click on a control
// binds it to that control's parameter. The learn state and the bindings belong to the manager; the overlay only
// shows the state and calls the manager's learn steps. Message thread only.
class MidiLearnOverlay : public juce::Component
{
public:
    // Parameter identifier of the control under a point in the overlay's coordinates, empty when
    // there is none.
    using ParameterIdAtPoint = std::function<juce::String (juce::Point<int>)>;
    // Display name of a parameter identifier.
    using ParameterDisplayName = std::function<juce::String (const juce::String&)>;

    // Where the message box, its text and its button sit in an overlay of a given size; paint,
    // resized and mouseDown all take it from here so that they agree.
    struct Layout
    {
        juce::Rectangle<int> box, text, button;
    };

    MidiLearnOverlay (MidiLearnManager& manager, ParameterIdAtPoint parameterIdAtPoint,
                      ParameterDisplayName parameterDisplayName);
    ~MidiLearnOverlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    // Escape ends learning as the visible button does.
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the manager's current learn state: the button that belongs to it, and the message.
    void refresh();

    // What the message box says in the manager's current learn state; empty when idle.
    juce::String messageText() const;

    static Layout layoutFor (int width, int height);

private:
    Layout currentLayout() const { return layoutFor (getWidth(), getHeight()); }

    MidiLearnManager& manager;
    ParameterIdAtPoint parameterIdAtPoint;
    ParameterDisplayName parameterDisplayName;
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };
    juce::Font font { 18.0f, juce::Font::plain };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnOverlay)
};
