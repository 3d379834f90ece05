#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace scorvane
{
// Reads the state blob the host hands back: the magic "VC2!", a signed 32-bit little-endian
// length, that many bytes of UTF-8 XML (cut at the end of the data or at a zero byte) and a zero
// byte. Returns the parsed root element, or null when the bytes are not such a blob, the text is
// not valid UTF-8 or does not parse to an element, or it has a shape that would make the XML
// parser run away (elements nested far deeper than any state tree, a processing instruction
// inside an element).
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

// Reads the XML text of a state, from a blob or from a user preset file, with the same refusals
// as readStateBlob: null when the text is not valid UTF-8, would make the parser run away, or does
// not parse to an element.
std::unique_ptr<juce::XmlElement> readStateText (const char* text, size_t lengthInBytes);

// False when a direct child of the state's root carries a "value" that is not a finite number:
// NaN would pass every range check and reach the audio as NaN, an infinity or a text that is no
// number would silently become a limit of the range or zero.
bool parameterValuesAreNumbers (const juce::XmlElement& root);

// True when a node of the tree holds two properties of one name (an element that repeats an
// attribute; the XML reader lets that through). Reading finds the first, writing keeps the last,
// so such a state would not come back as it was from its own save.
bool repeatsAPropertyName (const juce::ValueTree& tree);

// The tree a parsed state describes, or an invalid tree when the parameter tree must not take
// it: the root is not stateType (compared ignoring case), a parameter value is not a finite
// number, or a node repeats a property. Every state from outside, the host's blobs and user
// preset files alike, passes through here before anything changes.
juce::ValueTree acceptableStateTree (const juce::XmlElement& root, const juce::String& stateType);
} // namespace scorvane
