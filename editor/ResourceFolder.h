#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace scorvane::ui
{
// The folder the skin and the manual install in, beside the running plug-in's code file or the
// Standalone app. The finder reads the code file's path when it is made and searches the folder
// when it is called; it keeps no reference to any instance, so a worker may call it later.
std::function<juce::File()> resourceFolderFinder (juce::AudioProcessor::WrapperType wrapper);

// The same folder, found at once.
juce::File resourceFolder (juce::AudioProcessor::WrapperType wrapper);
} // namespace scorvane::ui
