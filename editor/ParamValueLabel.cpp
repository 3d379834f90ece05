#include "editor/ParamValueLabel.h"

#include "processor/ParameterText.h"

#include <cmath>
#include <optional>

namespace scorvane::ui
{
ParamValueLabel::ParamValueLabel() : juce::Label ({}, {}) {}

ParamValueLabel::~ParamValueLabel() = default;

void ParamValueLabel::attachTo (juce::RangedAudioParameter* parameter)
{
    attachedParameter = parameter;

    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, juce::Colour (0xff2a2a2e));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff101012));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xebffffff));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff101012));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x593aa0ff));
    // The entry opens with its text selected: it stays dark on the light selection, and so does
    // the caret on the light box.
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff101012));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xff101012));
    // A blue edge tells the open box from the light skin around it.
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff1f6fcc));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff1f6fcc));
    setMinimumHorizontalScale (0.6f);
    onTextChange = [this] { commitTypedText(); };

    refresh (true);
}

void ParamValueLabel::refresh (bool evenIfUnchanged)
{
    if (attachedParameter == nullptr || isBeingEdited())
        return;

    // The display timer asks on every tick: the text is only formatted again for a new value.
    const auto normalised = attachedParameter->getValue();
    if (! evenIfUnchanged && shownValue == normalised)
        return;
    shownValue = normalised;

    const auto unit = attachedParameter->getLabel();
    juce::String text;

    if (unit.isEmpty())
    {
        text = attachedParameter->getCurrentValueAsText();
    }
    else
    {
        const auto value = attachedParameter->convertFrom0to1 (normalised);

        if (unit == "Hz")
            text = value > 1000.0f ? juce::String (value / 1000.0f, 2) + " kHz"
                                   : juce::String (juce::roundToInt (value)) + " Hz";
        else
            text = juce::String (value, 1) + " " + unit;
    }

    setText (text, juce::dontSendNotification);
}

juce::Font ParamValueLabel::entryFont() const
{
    const auto shown = getFont();
    return shown.withHeight (juce::jmax (shown.getHeight(), smallestEntryTextHeight));
}

juce::TextEditor* ParamValueLabel::createEditorComponent()
{
    auto* entry = juce::Label::createEditorComponent();
    entry->applyFontToAllText (entryFont());
    entry->setJustification (getJustificationType());
    entry->setIndents (4, 0);
    return entry;
}

void ParamValueLabel::growForEntry()
{
    placeBeforeEntry = getBounds();

    // Room for the font with a few pixels around it, and for a value such as "-24.0 dB".
    const auto entry = entryFont();
    const auto height = juce::jmax (placeBeforeEntry.getHeight(), (int) std::ceil (entry.getHeight()) + 8);
    const auto width = juce::jmax (placeBeforeEntry.getWidth(), (int) std::ceil (entry.getStringWidthFloat ("-20.00 kHz")) + 12);
    auto place = juce::Rectangle<int> (width, height).withCentre (placeBeforeEntry.getCentre());

    // Band labels keep their outer edge, where their text is aligned.
    if (getJustificationType().testFlags (juce::Justification::left))
        place.setX (placeBeforeEntry.getX());
    else if (getJustificationType().testFlags (juce::Justification::right))
        place.setX (placeBeforeEntry.getRight() - width);

    if (auto* parent = getParentComponent())
        place = place.constrainedWithin (parent->getLocalBounds());

    placeDuringEntry = place;
    grownForEntry = true;
    setBounds (place);
}

void ParamValueLabel::editorShown (juce::TextEditor* entry)
{
    if (auto* parent = getParentComponent())
    {
        const auto index = parent->getIndexOfChildComponent (this);
        siblingAboveBeforeEntry = parent->getChildComponent (index + 1);
        toFront (false);
    }

    growForEntry();
    juce::Label::editorShown (entry);
}

void ParamValueLabel::editorAboutToBeHidden (juce::TextEditor* entry)
{
    grownForEntry = false;
    setBounds (placeBeforeEntry);
    if (siblingAboveBeforeEntry != nullptr && siblingAboveBeforeEntry->getParentComponent() == getParentComponent())
        toBehind (siblingAboveBeforeEntry.getComponent());
    siblingAboveBeforeEntry = nullptr;

    juce::Label::editorAboutToBeHidden (entry);
}

void ParamValueLabel::moved()
{
    if (grownForEntry && getBounds() != placeDuringEntry)
        growForEntry();
}

void ParamValueLabel::resized()
{
    if (grownForEntry && getBounds() != placeDuringEntry)
        growForEntry();

    juce::Label::resized();
}

std::optional<float> ParamValueLabel::normalisedValueForTypedText() const
{
    auto& parameter = *attachedParameter;
    const auto typed = getText();

    if (parameter.getLabel() == "Hz")
    {
        // Frequencies may be typed in kilohertz: 2k, 2 kHz, 2K and 2khz all mean 2000 Hz.
        const auto typedHertz = ScorvaneParams::frequencyFromText (typed);
        if (! typedHertz)
            return std::nullopt;

        auto value = (float) *typedHertz;

        if (valueFilter)
            value = valueFilter (value);

        // A filter that finds no value for the entry (not a number) leaves the value alone too.
        if (std::isnan (value))
            return std::nullopt;

        return parameter.convertTo0to1 (value);
    }

    // A choice is typed as its text, anything else as its leading number.
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
    if (choice != nullptr ? ! choice->choices.contains (typed) : ! ScorvaneParams::leadingNumber (typed))
        return std::nullopt;

    const auto normalised = parameter.getValueForText (typed);
    if (! valueFilter)
        return normalised;

    const auto filtered = valueFilter (parameter.convertFrom0to1 (normalised));
    if (std::isnan (filtered))
        return std::nullopt;

    return parameter.convertTo0to1 (filtered);
}

void ParamValueLabel::commitTypedText()
{
    if (attachedParameter == nullptr)
        return;

    // An entry without a value (no number, or no choice's name) changes nothing and shows the
    // value again.
    if (const auto normalised = normalisedValueForTypedText())
    {
        attachedParameter->beginChangeGesture();
        attachedParameter->setValueNotifyingHost (*normalised);
        attachedParameter->endChangeGesture();
    }

    // The label holds what was typed: the value is written back even when it did not change.
    refresh (true);
}
} // namespace scorvane::ui
