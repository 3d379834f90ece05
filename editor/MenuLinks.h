#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace scorvane::ui
{
// The file name of the user manual that installs in the plug-in's resource folder, beside the
// skin.
inline const juce::String manualFileName { "Manual.html" };

// The manual the menu opens: the installed page in the given resource folder when it is there,
// else the manual's web address (a build setting).
juce::URL manualAddress (const juce::File& resourceFolder);

// The same for the running plug-in in the given wrapper, whose resource folder is found the way
// the skin is.
juce::URL manualAddress (juce::AudioProcessor::WrapperType wrapper);

// The web page of help and contact (a build setting).
juce::URL helpAddress();
} // namespace scorvane::ui
