#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace scorvane
{
// Reads the state blob the host hands back: the magic "VC2!", a signed 32-bit little-endian
// length, that many bytes of UTF-8 XML (cut at the end of the data or at a zero byte) and a zero
// byte. Returns the parsed root element, or null when the bytes are not such a blob, the text
// does not parse to an element, or its elements nest deeper than any state tree does.
std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes);

// False when a direct child of the state's root carries a "value" that reads as NaN: restored
// into a parameter it would pass every range check and reach the audio as NaN.
bool parameterValuesAreNumbers (const juce::XmlElement& root);
} // namespace scorvane
