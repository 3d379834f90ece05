#include "presets/PresetManager.h"

#include "presets/FactoryPresets.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cmath>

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

juce::File defaultUserPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("KR Scorvane Presets");
}
} // namespace

PresetManager::PresetManager (KRScorvaneAudioProcessor& processorToControl)
    : processor (processorToControl)
{
    initializeFactoryPresets();

    userPresetFolder = defaultUserPresetFolder();
}

juce::File PresetManager::folderForFileChooser()
{
    // Only the preset folder of the user's own is made; a folder a preset file was last loaded
    // from or saved to that has gone since (an unplugged drive) is not. A folder that cannot be
    // created is not worth bothering the user about: the file choosers simply start somewhere else.
    if (! userPresetFolder.exists() && userPresetFolder == defaultUserPresetFolder())
        userPresetFolder.createDirectory();

    return userPresetFolder;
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

    showAsCurrent (preset.name, index);

    if (auto* presetIndex = processor.apvts.getParameter (ScorvaneParams::presetIndexID))
        writeNotifying (*presetIndex, presetIndex->convertTo0to1 (static_cast<float> (index)));
}

void PresetManager::loadDefaultPreset()
{
    resetAllParameters();
    showAsCurrent ("Default", -1);
}

void PresetManager::showAsCurrent (const juce::String& name, int index)
{
    currentName = name;
    currentIndex = index;
    processor.setPresetName (name);
}

void PresetManager::followState()
{
    const auto count = (int) factoryPresets.size();
    auto factoryIndex = -1;
    if (auto* presetIndex = processor.apvts.getParameter (ScorvaneParams::presetIndexID))
    {
        const auto index = (int) presetIndex->convertFrom0to1 (presetIndex->getValue());
        factoryIndex = index >= 0 && index < count ? index : -1;
    }

    const auto recorded = processor.getPresetName();
    auto name = recorded;
    if (name.isEmpty())
    {
        // The index alone may have been set by a host: it names a preset only when the values
        // are that preset's.
        name = factoryIndex >= 0 && holdsFactoryPreset (factoryIndex) ? factoryPresets[(size_t) factoryIndex].name
                                                                       : juce::String ("Default");
    }

    const auto isThatFactoryPreset = factoryIndex >= 0 && factoryPresets[(size_t) factoryIndex].name == name;
    currentName = name;
    currentIndex = isThatFactoryPreset ? factoryIndex : -1;

    // A factory preset recognised by its values is recorded, so that the session keeps its name
    // when knobs are turned before the next save. A state without a name shows "Default" anyway,
    // and opening the window leaves it as it is.
    if (recorded.isEmpty() && isThatFactoryPreset)
        processor.setPresetName (name);
}

bool PresetManager::holdsFactoryPreset (int index) const
{
    if (index < 0 || index >= (int) factoryPresets.size())
        return false;

    const auto& preset = factoryPresets[(size_t) index];
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ranged->getParameterID() == ScorvaneParams::presetIndexID)
            continue;

        auto expected = ranged->getDefaultValue();
        for (const auto& [id, value] : preset.values)
            if (id == ranged->getParameterID())
                expected = ranged->convertTo0to1 (value);

        // A saved state carries the values as decimal text, which brings back a float within
        // rounding.
        if (std::abs (ranged->getValue() - expected) > 1.0e-5f)
            return false;
    }

    return true;
}

void PresetManager::resetAllParameters()
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            writeNotifying (*ranged, ranged->getDefaultValue());
}
