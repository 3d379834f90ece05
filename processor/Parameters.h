#pragma once

#include "engine/ModuleCount.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The identity of the plug-in's 42 parameters: identifiers, names, ranges, defaults and texts.
// The identifiers and ranges are persistent (host automation, saved states, presets key on them).
namespace ScorvaneParams
{
constexpr int numModules = scorvane::numModules;
constexpr int parameterVersionHint = 1;

extern const juce::StringArray moduleNames;

extern const juce::String lowCutID, lowCutName;
extern const juce::String highCutID, highCutName;
extern const juce::String toneID, toneName;
extern const juce::String focusID, focusName;
extern const juce::String oversampleID, oversampleName;
extern const juce::StringArray oversampleChoices;
extern const juce::String presetIndexID;

juce::String driveID (int moduleIndex);
juce::String mixID (int moduleIndex);
juce::String outID (int moduleIndex);
juce::String loID (int moduleIndex);
juce::String hiID (int moduleIndex);
juce::String variantID (int moduleIndex);

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace ScorvaneParams
