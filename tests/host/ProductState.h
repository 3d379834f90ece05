#pragma once

#include "BuiltPlugin.h"

#include <map>

// The plug-in's own state blob travels inside each format's state: through VST3 it is the
// component's state (followed by the framework's private data), base64 inside the host's XML;
// through LV2 it is the plug-in's "StateString" property, base64 in the saved state's Turtle. These reach
// it without going through the plug-in.
namespace productstate
{
// The plug-in's blob inside a state the host saved; empty when it cannot be found.
juce::MemoryBlock extract (HostedFormat format, const juce::MemoryBlock& hostState);

// The host's state with the plug-in's blob swapped for another, everything else kept.
juce::MemoryBlock replace (HostedFormat format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& productBlob);

// The "PARAM" entries of a plug-in blob: identifier to value text.
std::map<juce::String, juce::String> parameterValuesIn (const juce::MemoryBlock& productBlob);

// The "MIDI_MAPPINGS" entries of a plug-in blob as "cc/ch/param" texts, in order.
juce::StringArray mappingsIn (const juce::MemoryBlock& productBlob);

// A plug-in blob around the given XML text, in the framework's binary XML form.
juce::MemoryBlock blobWithText (const juce::String& xmlText);
} // namespace productstate
