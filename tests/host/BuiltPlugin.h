#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

// The two plug-in formats this machine builds and the test hosts.
enum class HostedFormat
{
    vst3,
    lv2
};

juce::String formatName (HostedFormat format);

// For GoogleTest's messages.
inline void PrintTo (HostedFormat format, std::ostream* stream)
{
    *stream << formatName (format);
}

// Loads a fresh instance of the plug-in from the build tree's bundle of the given format, through
// the framework's own hosting, as a DAW would. Returns null with a reason when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (HostedFormat format, double sampleRate, int blockSize,
                                                            juce::String& error);

// The hosting formats live from the first load until this is called; it must run before the
// framework is shut down.
void releasePluginFormats();
