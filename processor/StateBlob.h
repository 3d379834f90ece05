#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace scorvane
{
// Reads the state blob the host hands back: the magic "VC2!", a signed 32-bit little-endian
// length, that many bytes of UTF-8 XML (cut at the end of the data or at a zero byte) and a zero
// byte. Returns the parsed root element, or null when the bytes are not such a blob, the text is
// too long (see maximumStateTextSize), is not valid UTF-8 or does not parse to an element, or it
// has a shape that would make the XML parser run away (elements nested far deeper than any state
// tree, a processing instruction inside an element).
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

// The longest state text read, from a host's blob or a user preset file: far above any state the
// plug-in writes (a few KiB; the mappings are bounded by the parameters), far below what would
// let a bloated file or blob fill the memory. A longer text is refused unread.
constexpr size_t maximumStateTextSize = 1024 * 1024;

// Reads the XML text of a state, from a blob or from a user preset file, with the same refusals
// as readStateBlob: null when the text is longer than maximumStateTextSize, is not valid UTF-8,
// would make the parser run away, or does not parse to an element.
std::unique_ptr<juce::XmlElement> readStateText (const char* text, size_t lengthInBytes);

// How a state treats a parameter it does not name: a host's state leaves it where it is (a state
// written before that parameter existed), a user preset file sets it to its default.
enum class UnnamedParameters
{
    keepTheirValues,
    takeTheirDefaults
};

// The tree the parameter tree may take from a parsed state, or an invalid tree when the state is
// refused. Every state from outside, the host's blobs and user preset files alike, passes through
// here before anything changes.
//
// Refused: a root that is not stateType (compared ignoring case); an element that repeats an
// attribute; a parameter named by two "PARAM" elements; a parameter value that is not a finite
// number (NaN would pass every range check and reach the audio, an infinity or a word would
// silently become a limit of the range or zero).
//
// Taken, the tree holds exactly what the plug-in itself saves, so a saved state can never grow
// past that: one "PARAM" (id, value) per parameter, valued as the state says (its default where
// the element has no value) in the state's order, then those the state does not name, valued as
// `unnamed` says, in the processor's order; then the state's first "MIDI_MAPPINGS" element, if it has one, as the MIDI
// learn manager writes it. Dropped: elements and attributes the plug-in does not read (an
// unknown parameter, say one of a later version, or anything foreign), bindings that name no
// parameter, and every binding that a later one for the same controller and channel or the same
// parameter replaces, as learning them in order would have.
//
// The root's presetNameProperty, the name the preset bar showed when the state was saved, is
// kept as text; a state without it (saved before names were kept) is taken all the same.
juce::ValueTree acceptableStateTree (const juce::XmlElement& root, const juce::String& stateType,
                                     const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                     UnnamedParameters unnamed);

// The same, and when the state is refused, why, in words for the user.
juce::ValueTree acceptableStateTree (const juce::XmlElement& root, const juce::String& stateType,
                                     const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                     UnnamedParameters unnamed, juce::String& refusal);

// The attribute of a state's root that holds the name the preset bar shows, and the most of it a
// state takes (a file's name is far shorter).
inline const juce::Identifier presetNameProperty { "presetName" };
constexpr int maximumPresetNameLength = 1024;
} // namespace scorvane
