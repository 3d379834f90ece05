#include "editor/ParamValueLabel.h"

#include <cmath>

namespace scorvane::ui
{
namespace
{
    // "nan" reads as a number; a typed NaN counts like any other text without a number.
    float numberOrZero (float value)
    {
        return std::isnan (value) ? 0.0f : value;
    }
} // namespace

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
    setMinimumHorizontalScale (0.6f);
    onTextChange = [this] { commitTypedText(); };

    refresh();
}

void ParamValueLabel::refresh()
{
    if (attachedParameter == nullptr || isBeingEdited())
        return;

    const auto unit = attachedParameter->getLabel();
    juce::String text;

    if (unit.isEmpty())
    {
        text = attachedParameter->getCurrentValueAsText();
    }
    else
    {
        const auto value = attachedParameter->convertFrom0to1 (attachedParameter->getValue());

        if (unit == "Hz")
            text = value > 1000.0f ? juce::String (value / 1000.0f, 2) + " kHz"
                                   : juce::String (juce::roundToInt (value)) + " Hz";
        else
            text = juce::String (value, 1) + " " + unit;
    }

    setText (text, juce::dontSendNotification);
}

float ParamValueLabel::normalisedValueForTypedText() const
{
    auto& parameter = *attachedParameter;

    if (parameter.getLabel() == "Hz")
    {
        // Frequencies may be typed in kilohertz: 2k, 2 kHz, 2K and 2khz all mean 2000 Hz.
        const auto text = getText().trim().toLowerCase();
        auto value = numberOrZero ((float) text.getDoubleValue());

        if (text.containsChar ('k'))
            value *= 1000.0f;

        if (valueFilter)
            value = numberOrZero (valueFilter (value));

        return parameter.convertTo0to1 (value);
    }

    const auto text = getText();

    if (std::isnan (text.getDoubleValue()))
        return parameter.convertTo0to1 (0.0f);

    auto normalised = parameter.getValueForText (text);

    if (std::isnan (normalised))
        normalised = parameter.convertTo0to1 (0.0f);

    if (valueFilter)
        normalised = parameter.convertTo0to1 (numberOrZero (valueFilter (parameter.convertFrom0to1 (normalised))));

    return normalised;
}

void ParamValueLabel::commitTypedText()
{
    if (attachedParameter == nullptr)
        return;

    const auto normalised = normalisedValueForTypedText();

    attachedParameter->beginChangeGesture();
    attachedParameter->setValueNotifyingHost (normalised);
    attachedParameter->endChangeGesture();

    refresh();
}
} // namespace scorvane::ui
