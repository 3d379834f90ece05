#include "presets/PresetManager.h"

#include "presets/FactoryPresets.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
// Presets set values the way a host or MIDI controller does, in one step: the host and every
// listener (the engine routing, the editor's attachments) hear about it, but no change gesture
// is opened, since there is no user drag to bracket.
void writeNotifying (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
}
} // namespace

PresetManager::PresetManager (KRScorvaneAudioProcessor& processorToControl)
    : processor (processorToControl)
{
    initializeFactoryPresets();

    userPresetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                           .getChildFile ("KR Scorvane Presets");

    // A folder that cannot be created is not worth bothering the user about: the file choosers
    // simply start somewhere else.
    if (! userPresetFolder.exists())
        userPresetFolder.createDirectory();
}

void PresetManager::initializeFactoryPresets()
{
    scorvane::presets::addAll ([this] (juce::String name, std::vector<std::pair<juce::String, float>> values)
                               { factoryPresets.push_back ({ std::move (name), std::move (values) }); });
}

void PresetManager::loadFactoryPreset (int index)
{
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return;

    // A preset names only what it sets; everything else must end at its default, whatever the
    // previous state was.
    resetAllParameters();

    const auto& preset = factoryPresets[static_cast<size_t> (index)];

    for (const auto& [id, value] : preset.values)
        if (auto* parameter = processor.apvts.getParameter (id))
            writeNotifying (*parameter, parameter->convertTo0to1 (value));

    currentName = preset.name;
    currentIndex = index;

    if (auto* presetIndex = processor.apvts.getParameter (ScorvaneParams::presetIndexID))
        writeNotifying (*presetIndex, presetIndex->convertTo0to1 (static_cast<float> (index)));
}

void PresetManager::loadDefaultPreset()
{
    resetAllParameters();
    currentName = "Default";
    currentIndex = -1;
}

void PresetManager::resetAllParameters()
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            writeNotifying (*ranged, ranged->getDefaultValue());
}
