#include "editor/MenuLinks.h"

#include "editor/FilmstripAssets.h"

// Both addresses are build settings (SCORVANE_MANUAL_URL and SCORVANE_HELP_URL in the CMake
// cache), compiled into this file alone.
#ifndef SCORVANE_MANUAL_URL
 #error "SCORVANE_MANUAL_URL must be defined by the build"
#endif
#ifndef SCORVANE_HELP_URL
 #error "SCORVANE_HELP_URL must be defined by the build"
#endif

namespace scorvane::ui
{
juce::URL manualAddress (const juce::File& resourceFolder)
{
    const auto installed = resourceFolder.getChildFile (manualFileName);
    return installed.existsAsFile() ? juce::URL (installed) : juce::URL (SCORVANE_MANUAL_URL);
}

juce::URL manualAddress (juce::AudioProcessor::WrapperType wrapper)
{
    // As for the skin: a plug-in's code file is found by its loaded address, the Standalone app
    // by its process image, whatever name or link it was started by.
    const auto executable = juce::File::getSpecialLocation (wrapper == juce::AudioProcessor::wrapperType_Standalone
                                                                 ? juce::File::hostApplicationPath
                                                                 : juce::File::currentExecutableFile);
    return manualAddress (FilmstripAssets::findRoot (executable));
}

juce::URL helpAddress()
{
    return juce::URL (SCORVANE_HELP_URL);
}
} // namespace scorvane::ui
