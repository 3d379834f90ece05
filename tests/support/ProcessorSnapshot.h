#pragma once

#include "processor/PluginProcessor.h"

#include <ostream>
#include <string>
#include <vector>

namespace scorvane::testing
{
// Everything a state restore may change in a processor: the state it would save (parameter
// tree with its "MIDI_MAPPINGS" child), the parameters' values, the MIDI learn manager's mapping
// list and lookup table, and every value the engine's setters keep.
struct ProcessorSnapshot
{
    juce::MemoryBlock savedState;
    std::vector<float> parameterValues;
    std::vector<MidiLearnManager::Mapping> mappings;
    std::vector<juce::String> lookupTable; // parameter identifiers, empty where nothing is bound
    std::vector<float> engineValues;

    bool operator== (const ProcessorSnapshot& other) const;
    bool operator!= (const ProcessorSnapshot& other) const { return ! operator== (other); }

    // Names the first part that differs, for a test's message.
    std::string firstDifferenceFrom (const ProcessorSnapshot& other) const;
};

// GoogleTest would otherwise print the bytes of the whole object.
inline void PrintTo (const ProcessorSnapshot&, std::ostream* stream) { *stream << "a processor snapshot"; }

ProcessorSnapshot takeSnapshot (KRScorvaneAudioProcessor& processor);

// A state blob exactly as the host would store it, around the given XML text.
juce::MemoryBlock stateBlobWithText (const juce::String& xmlText);

// A blob with an arbitrary header: magic, length field and payload as given.
juce::MemoryBlock rawStateBlob (juce::uint32 magic, juce::int32 lengthField, const std::string& payload,
                                bool trailingZero = true);

// The XML text of a blob the processor saved (bytes 8 up to the final zero).
juce::String xmlTextOf (const juce::MemoryBlock& blob);

// Puts every parameter somewhere other than its default (a value that differs per parameter,
// types and oversampling included) and gives the manager two mappings.
void moveAwayFromDefaults (KRScorvaneAudioProcessor& processor);

// Sets a parameter in parameter units (dB, %, Hz, index) and notifies its listeners.
void setParameterInUnits (KRScorvaneAudioProcessor& processor, const juce::String& id, float value);
float parameterInUnits (KRScorvaneAudioProcessor& processor, const juce::String& id);

// Gives the manager a mapping the way the learn overlay does: listen, capture, assign.
void learnMapping (MidiLearnManager& manager, int controller, int channel, const juce::String& parameterID);
} // namespace scorvane::testing
