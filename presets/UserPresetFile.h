#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

class KRScorvaneAudioProcessor;
class PresetManager;

// User preset files: the parameter tree's whole state as XML text, named *.scv. They are input
// from outside (shared, downloaded), so reading one goes through the same refusals as a state the
// host hands back, and a file is taken whole or not at all.
namespace scorvane::presets
{
inline const juce::String userPresetExtension { ".scv" };

// The state a user preset file's bytes describe, or an invalid tree when the text is not a state
// the processor's parameter tree may take (longer than a state may be, not UTF-8, not XML, a
// shape the parser must not see, another root, a repeated parameter or attribute, a value that
// is not a finite number). What the processor does not read is dropped, and a parameter the file
// does not name takes its default. A UTF-8 byte order mark is allowed.
juce::ValueTree readUserPreset (const juce::MemoryBlock& bytes, const KRScorvaneAudioProcessor& processor);

// The same, and when the text is refused, why, in words for the user.
juce::ValueTree readUserPreset (const juce::MemoryBlock& bytes, const KRScorvaneAudioProcessor& processor, juce::String& refusal);

// Loads a user preset file into the manager's processor: every parameter takes the file's value
// or, where the file has none, its default; the live MIDI mappings stay and are written into the
// state in place of the file's, so the state the host saves is the one that acts. The file
// becomes the current preset ("currentIndex" -1, the name of the file, its folder for the next
// dialog) and "currentPresetIndex" is set to -1. A file that is missing, no .scv file, empty,
// larger than maximumStateTextSize (checked before a byte is read) or not a state is refused
// with a short reason for the user, and nothing changes.
juce::Result loadUserPresetFile (const juce::File& file, PresetManager& manager);

// The same for a file's bytes already read: the file gives only the preset's name and folder.
juce::Result loadUserPreset (const juce::MemoryBlock& bytes, const juce::File& file, PresetManager& manager);

// The file a save writes for the name chosen in the dialog: the chosen file when it ends in .scv
// (any case), else the chosen name with .scv appended ("Bass 1.5" gives "Bass 1.5.scv").
juce::File userPresetFileFor (const juce::File& chosen);

// Saves the processor's whole state under the name chosen in the dialog (see userPresetFileFor),
// replacing a file of that name. On success the file becomes the current preset (its name,
// "currentIndex" -1, its folder for the next dialog); "currentPresetIndex" is left alone. On
// failure the manager is as it was and the result says why.
juce::Result saveUserPresetFile (const juce::File& chosen, PresetManager& manager);

// Writes the state as user preset text (XML declaration, an empty line, two-space indentation,
// CR LF line ends) to a temporary file beside the target, and replaces the target only once
// every byte is on disk. On failure the target is as it was and the result says why.
juce::Result writeUserPresetFile (const juce::ValueTree& state, const juce::File& target);
} // namespace scorvane::presets
