#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

class KRScorvaneAudioProcessor;

// Holds the factory presets, applies one to the processor's parameters and remembers what the
// preset bar shows as current. It lives with the preset bar, so only while the editor is open;
// what outlives it is the "currentPresetIndex" parameter it writes.
//
// The preset bar reads the members directly and writes currentName, currentIndex and
// userPresetFolder itself for user preset files and the menu's reset.
class PresetManager
{
public:
    struct FactoryPreset
    {
        juce::String name; // "001 - Warm Tube Subtle"
        std::vector<std::pair<juce::String, float>> values; // (parameter identifier, value in parameter units), in order
    };

    // Builds the factory list and names the user preset folder; nothing is created on disk.
    explicit PresetManager (KRScorvaneAudioProcessor& processorToControl);

    // The folder a preset file chooser starts in, created first when it is missing: a user's
    // preset folder appears when the user saves or loads a preset file, never because a plug-in
    // window was opened (a host's plug-in scan or a build tool opens them too).
    juce::File folderForFileChooser();

    // Fills factoryPresets from the compiled-in table, in preset-number order.
    void initializeFactoryPresets();

    // Returns every parameter to its default, then applies the preset's pairs and records the
    // preset as current, also in "currentPresetIndex". An index outside the list changes nothing.
    void loadFactoryPreset (int index);

    // Sets every parameter to its default, as the menu's reset does, and records "Default" as
    // current, so that the name tells the truth. The MIDI mappings stay.
    void loadDefaultPreset();

    // Sets every parameter to its default ("currentPresetIndex" to -1, no factory preset), each
    // with a notified write; the MIDI mappings stay. Leaves the current name and index alone.
    void resetAllParameters();

    // Records what the preset bar shows: the name (also in the processor's state, so that the
    // session comes back under it) and the factory index the arrows step from (-1 for none).
    void showAsCurrent (const juce::String& name, int index);

    // Takes the name and index from the processor's state, as a window opening or a host's
    // restore finds it: the name the state was saved under, and its factory index when that is
    // the preset of that name. A state saved before names were kept names its factory preset
    // only when every parameter holds that preset's value (and the name is then recorded in the
    // state), otherwise "Default". Changes no parameter.
    void followState();

    // Whether every parameter but "currentPresetIndex" holds the value factory preset `index`
    // gives it.
    bool holdsFactoryPreset (int index) const;

    KRScorvaneAudioProcessor& processor;
    juce::String currentName { "Default" };
    int currentIndex = -1; // index into factoryPresets, or -1 when the state is not a factory preset
    juce::File userPresetFolder; // where the preset file choosers start
    std::vector<FactoryPreset> factoryPresets;
};
