#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What a host must see of the product's own parameters, written out independently of the
// product's code so that a slip in the parameter model shows up here.
struct ExpectedParameter
{
    juce::String id;
    juce::String name;
    float normalisedDefault = 0.0f;
    float defaultInUnits = 0.0f;  // dB, %, Hz, choice index or preset index
    juce::String defaultText;     // the plug-in's own text for its default
    juce::StringArray choices;    // empty unless the parameter is a choice
    bool automatable = true;
};

// All 42, in the order the plug-in creates them.
const std::vector<ExpectedParameter>& expectedParameters();

const ExpectedParameter& expectedParameter (const juce::String& id);
