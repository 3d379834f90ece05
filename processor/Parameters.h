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

// The name a user finds a parameter by in the window, for what the plug-in tells the user: a
// module knob by its module and caption ("Tube DRIVE"), a centre knob by its caption ("LOW
// CUT"), a band edge or type selector by its module ("Tube Band Low", "Tube Type"), a parameter
// without a control by its own name ("Focus"). Empty for an identifier of no parameter.
juce::String windowName (const juce::String& parameterID);
} // namespace ScorvaneParams
