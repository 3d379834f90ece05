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

// False when a direct child of the state's root carries a "value" that reads as NaN: restored
// into a parameter it would pass every range check and reach the audio as NaN.
bool parameterValuesAreNumbers (const juce::XmlElement& root);

// True when a node of the tree holds two properties of one name (an element that repeats an
// attribute; the XML reader lets that through). Reading finds the first, writing keeps the last,
// so such a state would not come back as it was from its own save.
bool repeatsAPropertyName (const juce::ValueTree& tree);
} // namespace scorvane
