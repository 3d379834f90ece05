#include "editor/ResourceFolder.h"

#include "editor/FilmstripAssets.h"

namespace scorvane::ui
{
std::function<juce::File()> resourceFolderFinder (juce::AudioProcessor::WrapperType wrapper)
{
    // A plug-in's code file is found by its loaded address. The Standalone app is the process
    // image itself: the framework reads its path from how it was started (a bare name found
    // through PATH resolves against the working folder), while the process image path is always
    // the real file, whatever name or link it was started by.
    const auto executable = juce::File::getSpecialLocation (wrapper == juce::AudioProcessor::wrapperType_Standalone
                                                                 ? juce::File::hostApplicationPath
                                                                 : juce::File::currentExecutableFile);
    return [executable] { return FilmstripAssets::findRoot (executable); };
}

juce::File resourceFolder (juce::AudioProcessor::WrapperType wrapper)
{
    return resourceFolderFinder (wrapper)();
}
} // namespace scorvane::ui
