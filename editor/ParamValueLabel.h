#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

    // Rewrites the text from the parameter, unless the user is typing into the label.
    void refresh();

    // Optional rule applied to a typed value, in parameter units, before it is stored.
    std::function<float (float)> valueFilter;

private:
    void commitTypedText();
    float normalisedValueForTypedText() const;

    juce::RangedAudioParameter* attachedParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamValueLabel)
};
} // namespace scorvane::ui
