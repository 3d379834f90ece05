#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

class PresetManager;

// User preset files: the parameter tree's whole state as XML text, named *.scv. They are input
// from outside (shared, downloaded), so reading one goes through the same refusals as a state the
// host hands back, and a file is taken whole or not at all.
namespace scorvane::presets
{
inline const juce::String userPresetExtension { ".scv" };

// Whether a load dialog's choice is worth opening: an existing, non-empty regular file with the
// extension .scv in any case. Anything else is ignored without a word.
bool isUserPresetFileCandidate (const juce::File& file);

// The state a user preset file's bytes describe, or an invalid tree when the text is not a state
// the parameter tree may take (not UTF-8, not XML, a shape the parser must not see, another root,
// a value that is not a finite number, a repeated attribute). A UTF-8 byte order mark is allowed.
juce::ValueTree readUserPreset (const juce::MemoryBlock& bytes, const juce::String& stateType);

enum class UserPresetLoad
{
    notAPresetFile, // nothing changed and nothing needs showing
    refused,        // nothing changed; the bar shows its current name again
    loaded
};

// Loads a user preset file into the manager's processor: every parameter takes the file's value
// or, where the file has none, its default; the file becomes the current preset ("currentIndex"
// -1, the name of the file, its folder for the next dialog) and "currentPresetIndex" is set to -1.
UserPresetLoad loadUserPresetFile (const juce::File& file, PresetManager& manager);

// The same for a file's bytes already read: the file gives only the preset's name and folder.
UserPresetLoad loadUserPreset (const juce::MemoryBlock& bytes, const juce::File& file, PresetManager& manager);

// The file a save writes for the name chosen in the dialog: the chosen file when it ends in .scv
// (any case), else the chosen file with its extension replaced by .scv.
juce::File userPresetFileFor (const juce::File& chosen);

// Saves the processor's whole state under the name chosen in the dialog (see userPresetFileFor).
// On success the file becomes the current preset (its name, "currentIndex" -1, its folder for the
// next dialog); "currentPresetIndex" is left alone. On failure the manager is as it was.
bool saveUserPresetFile (const juce::File& chosen, PresetManager& manager);

// Writes the state as user preset text (XML declaration, an empty line, two-space indentation,
// CR LF line ends) to a temporary file beside the target, and replaces the target only once
// every byte is on disk. False when anything failed; the target is then as it was.
bool writeUserPresetFile (const juce::ValueTree& state, const juce::File& target);
} // namespace scorvane::presets
