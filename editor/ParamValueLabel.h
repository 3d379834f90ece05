#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace scorvane::ui
{
// A label that shows one parameter's value in its unit and takes a typed value after a
// double-click. It does not listen to the parameter: its owner calls refresh() on a timer.
class ParamValueLabel : public juce::Label
{
public:
    ParamValueLabel();
    ~ParamValueLabel() override;

    // Binds the label once, styles it for the skin and shows the current value. A null parameter
    // gives a label that shows nothing and drops typed entries.
    void attachTo (juce::RangedAudioParameter* parameter);

    // Rewrites the text from the parameter when its value changed since the text was last
    // written (or always, when forced), unless the user is typing into the label.
    void refresh (bool evenIfUnchanged = false);

    // Optional rule applied to a typed value, in parameter units, before it is stored.
    std::function<float (float)> valueFilter;

    // The entry box's text is never smaller than this, however small the window and its labels.
    static constexpr float smallestEntryTextHeight = 12.0f;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor*) override;
    void editorAboutToBeHidden (juce::TextEditor*) override;
    void moved() override;
    void resized() override;

private:
    void commitTypedText();
    // The typed entry as a normalised value, or nothing when it holds no value.
    std::optional<float> normalisedValueForTypedText() const;

    juce::Font entryFont() const;

    // While the entry box is open the label grows around its laid-out place (and comes to the
    // front) so that the box fits readable text; it goes back when the box closes. A layout pass
    // while the box is open is taken as the new place.
    void growForEntry();
    juce::Rectangle<int> placeBeforeEntry, placeDuringEntry;
    bool grownForEntry = false;
    juce::Component::SafePointer<juce::Component> siblingAboveBeforeEntry;

    juce::RangedAudioParameter* attachedParameter = nullptr;
    // The normalised value the text was last written for; none yet.
    std::optional<float> shownValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamValueLabel)
};
} // namespace scorvane::ui
